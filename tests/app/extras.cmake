# The main window's encoding tests run the staged stand-in encoders.
if(TARGET test_app)
  add_dependencies(test_app standin_mf98enc standin_bladeenc standin_plugger)
endif()

# The application's per-file operations in a process of their own, for the
# tests that kill it with SIGKILL in the middle of a batch.
add_executable(tw_decode_encode_runner ${CMAKE_CURRENT_LIST_DIR}/programs/DecodeEncodeRunner.cpp)
target_link_libraries(tw_decode_encode_runner PRIVATE tw_encode tw_decode)
set_target_properties(tw_decode_encode_runner PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
if(TARGET test_app)
  add_dependencies(test_app tw_decode_encode_runner)
  target_compile_definitions(test_app PRIVATE
    TW_DECODE_ENCODE_RUNNER="$<TARGET_FILE:tw_decode_encode_runner>")
endif()
