# The conversion runs start the staged stand-in encoders and share the
# encoder run tests' fixtures.
if(TARGET test_convert)
  add_dependencies(test_convert standin_mf98enc standin_bladeenc standin_plugger)
  target_include_directories(test_convert PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../encode)
endif()
