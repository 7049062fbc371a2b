# The toolkit for the Windows cross build (included by gui.cmake). MinGW has no packages
# of SDL2, FreeType or Dear ImGui: scripts/windows.sh builds SDL2 and FreeType statically
# from Debian's source packages and passes SDL2_DIR, freetype_DIR and SUITEOV_IMGUI_SOURCE;
# Dear ImGui is compiled here from its sources.

find_package(SDL2 REQUIRED CONFIG)
find_package(freetype REQUIRED CONFIG)
set(SUITEOV_IMGUI_SOURCE "" CACHE PATH "Dear ImGui's source folder")
if(NOT EXISTS "${SUITEOV_IMGUI_SOURCE}/imgui.h")
  message(FATAL_ERROR "SUITEOV_IMGUI_SOURCE must name Dear ImGui's source folder")
endif()

enable_language(RC)
set(imgui "${SUITEOV_IMGUI_SOURCE}")
add_library(suiteov_imgui STATIC
  ${imgui}/imgui.cpp ${imgui}/imgui_draw.cpp ${imgui}/imgui_tables.cpp ${imgui}/imgui_widgets.cpp
  ${imgui}/backends/imgui_impl_sdl.cpp ${imgui}/backends/imgui_impl_opengl3.cpp
  ${imgui}/misc/freetype/imgui_freetype.cpp ${imgui}/misc/cpp/imgui_stdlib.cpp)
target_include_directories(suiteov_imgui SYSTEM PUBLIC ${imgui} ${imgui}/misc/freetype ${imgui}/misc/cpp)
target_link_libraries(suiteov_imgui PUBLIC SDL2::SDL2-static freetype)
target_compile_options(suiteov_imgui PRIVATE -w)  # not our code

# stb's image code, which Debian ships as a library, compiled from its headers.
add_library(suiteov_stb STATIC "${CMAKE_CURRENT_LIST_DIR}/stb_image_impl.c")
target_include_directories(suiteov_stb SYSTEM PUBLIC "${SUITEOV_HEADERS}/stb")
target_compile_options(suiteov_stb PRIVATE -w)

add_library(suiteov_toolkit INTERFACE)
target_link_libraries(suiteov_toolkit INTERFACE suiteov_imgui suiteov_stb)

# Icon, manifest (per-monitor DPI aware, asInvoker, UTF-8 code page) and version.
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
set(SUITEOV_ICO "${root}/assets/icons/suite-ov-launcher.ico")
string(REPLACE "." "," SUITEOV_VERSION_COMMAS "${PROJECT_VERSION}.0")
set(SUITEOV_VERSION_QUAD "${PROJECT_VERSION}.0")
set(SUITEOV_MANIFEST "${CMAKE_BINARY_DIR}/generated/suiteov.manifest")
configure_file("${root}/packaging/windows/suiteov.manifest" "${SUITEOV_MANIFEST}" @ONLY)
configure_file("${root}/packaging/windows/suiteov.rc.in" "${CMAKE_BINARY_DIR}/generated/suiteov.rc" @ONLY)
set(SUITEOV_PROGRAM_RESOURCES "${CMAKE_BINARY_DIR}/generated/suiteov.rc")
