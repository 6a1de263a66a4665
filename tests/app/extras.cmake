# The main window's encoding tests run the staged stand-in encoders.
if(TARGET test_app)
  add_dependencies(test_app standin_mf98enc standin_bladeenc standin_plugger)
endif()

# The preview buttons with real sound run in programs of their own: one starts
# a private PulseAudio with a null sink (label "sound"), one runs where no
# sound server can be reached.
set(app_sound_sources
  ${CMAKE_CURRENT_LIST_DIR}/sound/test_previews.cpp)
set(app_nosound_sources
  ${CMAKE_CURRENT_LIST_DIR}/nosound/test_previews_no_server.cpp)
foreach(kind sound nosound)
  set(name test_app_${kind})
  add_executable(${name} ${app_${kind}_sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${name} PRIVATE tw_testsupport tw_app)
endforeach()
gtest_discover_tests(test_app_sound
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS sound)
gtest_discover_tests(test_app_nosound
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)

# The application's per-file operations in a process of their own, for the
# tests that kill it with SIGKILL in the middle of a batch.
add_executable(tw_decode_encode_runner ${CMAKE_CURRENT_LIST_DIR}/programs/DecodeEncodeRunner.cpp)
target_link_libraries(tw_decode_encode_runner PRIVATE tw_encode_core tw_decode_core tw_fixtures Qt6::Widgets)
set_target_properties(tw_decode_encode_runner PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
if(TARGET test_app)
  add_dependencies(test_app tw_decode_encode_runner)
  target_compile_definitions(test_app PRIVATE
    TW_DECODE_ENCODE_RUNNER="$<TARGET_FILE:tw_decode_encode_runner>")
endif()

# The long batch (label "long"): 500 files through the main window, in a
# program of its own so that it runs beside the other tests.
add_executable(test_app_long
  ${CMAKE_CURRENT_LIST_DIR}/long/test_long_batch.cpp)
target_include_directories(test_app_long PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_app_long PRIVATE tw_testsupport tw_app)
target_compile_definitions(test_app_long PRIVATE TW_STAGE_DIR="${TW_STAGE_DIR}")
add_dependencies(test_app_long standin_plugger)
gtest_discover_tests(test_app_long
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1800 LABELS long)

# The main window's in-place conversion in a process of its own, and a
# preload that holds it just before an output is published, for the tests
# that kill it at fixed points.
add_executable(tw_convert_runner ${CMAKE_CURRENT_LIST_DIR}/programs/ConvertRunner.cpp)
target_link_libraries(tw_convert_runner PRIVATE tw_app)
set_target_properties(tw_convert_runner PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_library(tw_hold_rename MODULE ${CMAKE_CURRENT_LIST_DIR}/programs/HoldRename.cpp)
target_link_libraries(tw_hold_rename PRIVATE ${CMAKE_DL_LIBS})
# Never instrumented, even in the sanitizer build: it is preloaded ahead of the
# sanitizer runtime and into every program the runner starts (shells, the
# stand-ins), so it must not need that runtime.
target_compile_options(tw_hold_rename PRIVATE -fno-sanitize=all)
target_link_options(tw_hold_rename PRIVATE -fno-sanitize=all)
set_target_properties(tw_hold_rename PROPERTIES AUTOMOC OFF
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
if(TARGET test_app)
  add_dependencies(test_app tw_convert_runner tw_hold_rename)
  target_compile_definitions(test_app PRIVATE
    TW_CONVERT_RUNNER="$<TARGET_FILE:tw_convert_runner>"
    TW_HOLD_RENAME="$<TARGET_FILE:tw_hold_rename>")
endif()

# The windows' titles on a real X server: a program of its own whose main
# starts a private Xvfb and runs Qt on the xcb platform (label "x11").
add_executable(test_app_x11
  ${CMAKE_CURRENT_LIST_DIR}/x11/PrivateXServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/PrivateXServer.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11TestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/test_window_titles.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/ScriptedPrompter.cpp)
target_include_directories(test_app_x11 PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/x11)
target_link_libraries(test_app_x11 PRIVATE tw_fixtures tw_app Qt6::Widgets Qt6::Test GTest::gtest)
add_dependencies(test_app_x11 standin_mf98enc standin_bladeenc standin_plugger)
gtest_discover_tests(test_app_x11
  DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300 LABELS x11)

# Prints ProgramStartDir(), for the test that starts it through a link.
add_executable(tw_print_start_dir ${CMAKE_CURRENT_LIST_DIR}/programs/PrintStartDir.cpp)
target_link_libraries(tw_print_start_dir PRIVATE tw_app_core)
set_target_properties(tw_print_start_dir PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
if(TARGET test_app)
  add_dependencies(test_app tw_print_start_dir)
  target_compile_definitions(test_app PRIVATE TW_PRINT_START_DIR="$<TARGET_FILE:tw_print_start_dir>")
endif()
