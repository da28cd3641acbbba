# The host end to end: printing and exporting the demo map by script.
add_test(NAME output_host_end_to_end
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/output_host_e2e.sh $<TARGET_FILE_DIR:fenmap-host>
                 ${CMAKE_SOURCE_DIR})
set_tests_properties(output_host_end_to_end PROPERTIES TIMEOUT 180
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The forms driven through their widgets.
add_executable(output_forms_test
  forms_test.cpp outputtestsupport.h outputtestsupport.cpp
  ${FENMAP_MAPWINDOW_TESTS}/testsupport.cpp
)
target_include_directories(output_forms_test PRIVATE ${FENMAP_MAPWINDOW_TESTS})
target_compile_definitions(output_forms_test PRIVATE
  NATURAL_EARTH_DIR="${CMAKE_BINARY_DIR}/testdata/naturalearth")
target_link_libraries(output_forms_test PRIVATE fenmap_output_forms GDAL::GDAL Qt6::Test GTest::gtest)
gtest_discover_tests(output_forms_test DISCOVERY_TIMEOUT 60 TEST_PREFIX "output_forms."
  PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
