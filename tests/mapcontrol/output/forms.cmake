# The host end to end: printing and exporting the demo map by script.
add_test(NAME output_host_end_to_end
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/output_host_e2e.sh $<TARGET_FILE_DIR:fenmap-host>
                 ${CMAKE_SOURCE_DIR})
set_tests_properties(output_host_end_to_end PROPERTIES TIMEOUT 180
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
