# The tag tests make real MP3 files with LAME and read their tags back with
# libmpg123.
target_link_libraries(test_tags PRIVATE PkgConfig::LAME PkgConfig::MPG123)
