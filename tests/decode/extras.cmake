# The sound output's tests run in programs of their own: those that need a
# sound server start a private PulseAudio with a null sink (label "sound"),
# and one runs where no sound server can be reached.
set(decode_sound_sources
  ${CMAKE_CURRENT_LIST_DIR}/sound/test_private_pulse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/test_sound_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/test_wav_player.cpp)
set(decode_nosound_sources
  ${CMAKE_CURRENT_LIST_DIR}/nosound/test_no_sound_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nosound/test_wav_player_no_server.cpp)
foreach(kind sound nosound)
  set(name test_decode_${kind})
  add_executable(${name} ${decode_${kind}_sources} ${CMAKE_CURRENT_LIST_DIR}/EngineFixtures.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${name} PRIVATE tw_testsupport tw_decode_sound)
endforeach()
gtest_discover_tests(test_decode_sound
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS sound)
gtest_discover_tests(test_decode_nosound
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)

# A program that starts the private sound server and aborts, for the test
# that nothing of the server outlives it.
add_executable(tw_abort_with_pulse ${CMAKE_CURRENT_LIST_DIR}/programs/AbortWithPulse.cpp)
target_link_libraries(tw_abort_with_pulse PRIVATE tw_fixtures)
set_target_properties(tw_abort_with_pulse PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(test_decode_sound tw_abort_with_pulse)
target_compile_definitions(test_decode_sound PRIVATE TW_ABORT_WITH_PULSE="$<TARGET_FILE:tw_abort_with_pulse>")

# The decoding core on its own: one decode as an object, without a window, in
# a program that links the core and no sound output (it checks that it has
# none loaded).
add_executable(test_decode_core
  ${CMAKE_CURRENT_LIST_DIR}/core/test_core_has_no_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/test_decode_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/test_input_position.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineFixtures.cpp)
target_include_directories(test_decode_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_decode_core PRIVATE tw_testsupport tw_decode_core)
gtest_discover_tests(test_decode_core
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
