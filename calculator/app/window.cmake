# The desktop calculator: the window library (kestrin_app) and the program (kestrin).
# Included by CMakeLists.txt only when BUILD_GUI is ON.
include(GNUInstallDirs)
set(CMAKE_AUTOMOC ON)

add_library(kestrin_app STATIC
  fields.cpp fields.h
  mainform.cpp mainform.h
  mapimage.cpp mapimage.h
  messagesink.cpp messagesink.h
  numbertext.cpp numbertext.h
)
target_include_directories(kestrin_app PUBLIC ${PROJECT_SOURCE_DIR}/calculator)
target_link_libraries(kestrin_app PUBLIC Qt6::Widgets kestrin_model)
# The four world-quarter maps, rendered by tools/worldmap/render.sh.
qt_add_resources(kestrin_app worldmaps
  PREFIX /maps
  BASE maps
  FILES maps/utm_nw.png maps/utm_ne.png maps/utm_sw.png maps/utm_se.png
)

add_executable(kestrin main.cpp)
target_link_libraries(kestrin PRIVATE kestrin_app)
# The program frame (frame/, added before this file) brings the menu, the saved settings and
# the command line.
target_link_libraries(kestrin PRIVATE kestrin_frame_window)
target_compile_definitions(kestrin PRIVATE KESTRIN_WITH_FRAME)
install(TARGETS kestrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The world map renderer, built on demand only.
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/worldmap ${CMAKE_BINARY_DIR}/tools/worldmap)
