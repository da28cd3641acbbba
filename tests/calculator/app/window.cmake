# Tests of the calculator window: the field layer, the number reader, the window's handlers,
# the maps, the compass and the marker. Widgets run on the offscreen platform.
add_executable(kestrin_fields_test fields_test.cpp)
target_link_libraries(kestrin_fields_test PRIVATE kestrin_app kestrin_test_main_widgets Qt6::Test)
gtest_discover_tests(kestrin_fields_test TEST_PREFIX "kestrin_fields." DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

add_executable(kestrin_window_test mainform_test.cpp maps_test.cpp bad_input_test.cpp
  bearings_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../fieldmodel/published_sets.cpp)
target_link_libraries(kestrin_window_test PRIVATE kestrin_app kestrin_test_main_widgets
  Qt6::Test geographiclib)
target_compile_definitions(kestrin_window_test PRIVATE
  KESTRIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SHARED_DATA_DIR="${SHARED_DATA_DIR}")
gtest_discover_tests(kestrin_window_test TEST_PREFIX "kestrin_window." DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
