# The program under test and the stand-in encoders it runs from the stage.
if(TARGET test_cli)
  add_dependencies(test_cli tonewright-cli standin_mf98enc standin_bladeenc standin_plugger)
endif()
