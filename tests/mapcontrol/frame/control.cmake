# Widget tests of UserControl1 (offscreen).
add_executable(test_usercontrol1 usercontrol1_test.cpp)
target_link_libraries(test_usercontrol1 PRIVATE fenmap Qt6::Test GTest::gtest)
target_compile_definitions(test_usercontrol1 PRIVATE SHARED_DATA_DIR="${SHARED_DATA_DIR}")
gtest_discover_tests(test_usercontrol1 DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
