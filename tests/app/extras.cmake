# The main window's encoding tests run the staged stand-in encoders.
if(TARGET test_app)
  add_dependencies(test_app standin_mf98enc standin_bladeenc standin_plugger)
endif()
