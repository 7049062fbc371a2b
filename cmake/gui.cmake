# The window, toolkit layer, look and views (suiteov_gui) and the program (suiteov).
# Included by the root CMakeLists.txt after suiteov_core is defined.

get_filename_component(SUITEOV_ROOT "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)

find_package(OpenGL REQUIRED)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_toolkit.cmake)
else()
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  add_library(suiteov_toolkit INTERFACE)
  # libstb holds the stb_image and stb_image_write code; its headers are included bare.
  target_include_directories(suiteov_toolkit INTERFACE /usr/include/stb)
  target_link_libraries(suiteov_toolkit INTERFACE
    PkgConfig::IMGUI PkgConfig::SDL2 PkgConfig::FREETYPE stb ${CMAKE_DL_LIBS})
endif()


# Embeds the PNG files of assets/ as byte arrays (ov::assets::<name>_png()).
# Regenerated when a picture changes; written only when its content differs.
function(suiteov_embed_assets out_file)
  set(body "// Generated from assets/ when CMake configures; do not edit.\n")
  string(APPEND body "#include \"look/assets.h\"\n\nnamespace ov::assets {\n")
  foreach(entry IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 file)
    set(path "${SUITEOV_ROOT}/${file}")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(READ "${path}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
    string(APPEND body "namespace {\nconstexpr std::uint8_t k_${name}[] = {\n${bytes}};\n}  // namespace\n")
    string(APPEND body "std::span<const std::uint8_t> ${name}_png() { return k_${name}; }\n\n")
  endforeach()
  string(APPEND body "}  // namespace ov::assets\n")
  file(CONFIGURE OUTPUT "${out_file}" CONTENT "${body}" @ONLY)
endfunction()

set(SUITEOV_ASSETS_CPP "${CMAKE_BINARY_DIR}/generated/assets.cpp")
suiteov_embed_assets("${SUITEOV_ASSETS_CPP}"
  ov_logo=assets/ov-logo.png
  heron=assets/heron.png
  plover=assets/plover.png)

# The toolkit, the look and the views.
file(GLOB GUI_SOURCES CONFIGURE_DEPENDS
  "${SUITEOV_ROOT}/src/ui/*.cpp"
  "${SUITEOV_ROOT}/src/look/*.cpp"
  "${SUITEOV_ROOT}/src/views/*.cpp"
  "${SUITEOV_ROOT}/src/views/dialogs/*.cpp")

add_library(suiteov_gui STATIC ${GUI_SOURCES} "${SUITEOV_ASSETS_CPP}")
target_include_directories(suiteov_gui PUBLIC "${SUITEOV_ROOT}/src")
target_link_libraries(suiteov_gui PUBLIC suiteov_core suiteov_toolkit OpenGL::GL)

add_executable(suiteov "${SUITEOV_ROOT}/src/main/main.cpp" ${SUITEOV_PROGRAM_RESOURCES})
target_link_libraries(suiteov PRIVATE suiteov_gui)
if(WIN32)
  set_target_properties(suiteov PROPERTIES WIN32_EXECUTABLE ON)
endif()
