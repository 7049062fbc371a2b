# View and toolkit tests: headless ImGui with the real fonts, plus one run of
# the real program under Xvfb (skipped when xvfb-run is missing).

file(GLOB GUI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gui/*.cpp)
if(WIN32)
  # The program tests start the Linux launcher under Xvfb; scripts/windows.sh drives
  # suiteov.exe itself under Wine (tests/win32/window_session.sh).
  list(FILTER GUI_TEST_SOURCES EXCLUDE REGEX "_program_test\\.cpp$")
endif()
add_executable(suiteov_gui_tests ${GUI_TEST_SOURCES})
target_link_libraries(suiteov_gui_tests PRIVATE suiteov_gui GTest::gtest GTest::gtest_main)
if(NOT WIN32)
  # The keyboard program test installs an app from a web server on 127.0.0.1.
  target_link_libraries(suiteov_gui_tests PRIVATE PkgConfig::HTTPLIB)
endif()
target_include_directories(suiteov_gui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(suiteov_gui_tests PRIVATE SUITEOV_BINARY="$<TARGET_FILE:suiteov>"
  SUITEOV_TEST_DIR="${CMAKE_CURRENT_LIST_DIR}/gui")
add_dependencies(suiteov_gui_tests suiteov)
# Program tests start the real launcher under Xvfb; under the sanitizers on a busy
# machine one can take minutes.
if(WIN32)
  # One Wine process for the whole suite: a process per test would cost Wine's start each
  # time. The shipped faces lie beside it (tests/CMakeLists.txt copies them).
  add_test(NAME gui COMMAND suiteov_gui_tests)
  set_tests_properties(gui PROPERTIES TIMEOUT 900)
else()
  gtest_discover_tests(suiteov_gui_tests TEST_PREFIX "gui." DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 900)
endif()
