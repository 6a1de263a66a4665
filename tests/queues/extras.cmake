# The runner's tests encode with the stand-in encoder staged by the build.
if(TARGET test_queues)
  add_dependencies(test_queues standin_plugger)
endif()
