# The main window's encoding tests run the staged stand-in encoders.
if(TARGET test_app)
  add_dependencies(test_app standin_mf98enc standin_bladeenc standin_plugger)
endif()

# The long batch (label "long"): 500 files through the main window, in a
# program of its own so that it runs beside the other tests.
file(GLOB long_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/long/*.cpp)
add_executable(test_app_long ${long_sources})
target_include_directories(test_app_long PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_app_long PRIVATE tw_testsupport tw_app)
target_compile_definitions(test_app_long PRIVATE TW_STAGE_DIR="${TW_STAGE_DIR}")
add_dependencies(test_app_long standin_plugger)
gtest_discover_tests(test_app_long
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1800 LABELS long)
