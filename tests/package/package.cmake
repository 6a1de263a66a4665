# The package tests (label "package"): the fixture builds the Debian package
# from this build tree with CPack, as scripts/package does, into
# package-test/; the tests unpack and check it and run the installed program
# with the test driver plugin. A sanitizer build leaves them out: its package
# would only repeat the check with programs no user gets.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE tw_deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(tw_package_dir ${CMAKE_BINARY_DIR}/package-test)
set(tw_package_file ${tw_package_dir}/tonewright_${PROJECT_VERSION}_${tw_deb_arch}.deb)

# The driver plugin, loaded by Qt into the installed program: it lies in a
# "generic" folder of its own plugin path.
add_library(tw_test_driver MODULE ${CMAKE_CURRENT_LIST_DIR}/driver/TestDriverPlugin.cpp)
target_link_libraries(tw_test_driver PRIVATE Qt6::Widgets)
set_target_properties(tw_test_driver PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/driver-plugins/generic)

add_executable(test_package ${CMAKE_CURRENT_LIST_DIR}/test_package.cpp)
target_link_libraries(test_package PRIVATE tw_testsupport)
target_compile_definitions(test_package PRIVATE
  TW_APP_ID="${TW_APP_ID}"
  TW_VERSION="${PROJECT_VERSION}"
  TW_PACKAGE_FILE="${tw_package_file}"
  TW_DRIVER_PLUGIN_DIR="${CMAKE_CURRENT_BINARY_DIR}/driver-plugins")
add_dependencies(test_package tw_test_driver)

add_test(NAME package_build
  COMMAND sh -c "rm -rf \"$1\" && exec \"$2\" --config \"$3\" -B \"$1\"" sh
    ${tw_package_dir} ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
set_tests_properties(package_build PROPERTIES FIXTURES_SETUP tw_package LABELS package TIMEOUT 600)
gtest_discover_tests(test_package
  DISCOVERY_TIMEOUT 60
  PROPERTIES FIXTURES_REQUIRED tw_package LABELS package TIMEOUT 600 RESOURCE_LOCK tw_package)
