# The runner's tests encode with the stand-in encoder staged by the build.
if(TARGET test_batch)
  add_dependencies(test_batch standin_plugger)
endif()
