# The runner tests' helper program: writes chosen bytes in chosen chunks.
add_executable(tw_chunk_writer ${CMAKE_CURRENT_LIST_DIR}/programs/ChunkWriter.cpp)
set_target_properties(tw_chunk_writer PROPERTIES AUTOMOC OFF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
if(TARGET test_encode)
  add_dependencies(test_encode tw_chunk_writer standin_mf98enc standin_bladeenc standin_plugger)
  target_compile_definitions(test_encode PRIVATE
    TW_CHUNK_WRITER="$<TARGET_FILE:tw_chunk_writer>")
endif()
# The combination table reads the Configure page's offered lists.
if(TARGET test_encode)
  target_link_libraries(test_encode PRIVATE tw_app_core)
endif()
