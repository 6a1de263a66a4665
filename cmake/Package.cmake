# Installing and packaging. The start directory is installed whole as
# lib/tonewright/ under the prefix (written literally: it holds programs, not
# libraries of a multiarch triplet), and bin/tonewright and bin/tonewright-cli
# are relative links to the programs in it; each program finds its directory
# through its link.
# `scripts/package` turns the installed tree into a Debian package with CPack.

set(TW_PROGRAM_DIR lib/tonewright)

install(TARGETS tonewright tonewright-cli standin_mf98enc RUNTIME DESTINATION ${TW_PROGRAM_DIR})
install(TARGETS standin_bladeenc RUNTIME DESTINATION ${TW_PROGRAM_DIR}/bladeenc)
install(TARGETS standin_plugger RUNTIME DESTINATION ${TW_PROGRAM_DIR}/encoder)
install(FILES ${PROJECT_SOURCE_DIR}/marrow.nfo DESTINATION ${TW_PROGRAM_DIR})

# The link is made in the build tree and installed as a link.
set(TW_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${TW_LINK_DIR})
foreach(program tonewright tonewright-cli)
  file(CREATE_LINK ../${TW_PROGRAM_DIR}/${program} ${TW_LINK_DIR}/${program} SYMBOLIC)
  install(FILES ${TW_LINK_DIR}/${program} DESTINATION bin)
endforeach()

# The desktop's view of it: menu entry, icons, AppStream metadata.
configure_file(${PROJECT_SOURCE_DIR}/data/${TW_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/data/${TW_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/data/${TW_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/data/${TW_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${TW_APP_ID}.svg
        DESTINATION share/icons/hicolor/scalable/apps)
foreach(size ${TW_ICON_SIZES})
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${size}x${size}/${TW_APP_ID}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

# Documents: the copyright file, the changelog and the manual page, the last
# two compressed as Debian wants them (gzip -n: no name or time inside, so
# the same text gives the same bytes).
set(TW_DOC_DIR share/doc/tonewright)
foreach(page tonewright.1 tonewright-cli.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${page}.in ${CMAKE_BINARY_DIR}/data/${page} @ONLY)
endforeach()
foreach(doc changelog tonewright.1 tonewright-cli.1)
  if(doc STREQUAL "changelog")
    set(doc_source ${PROJECT_SOURCE_DIR}/packaging/changelog)
  else()
    set(doc_source ${CMAKE_BINARY_DIR}/data/${doc})
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/data/${doc}.gz
    COMMAND gzip -9 -n -c ${doc_source} > ${CMAKE_BINARY_DIR}/data/${doc}.gz
    DEPENDS ${doc_source} VERBATIM)
  list(APPEND TW_COMPRESSED_DOCS ${CMAKE_BINARY_DIR}/data/${doc}.gz)
endforeach()
add_custom_target(tw_compressed_docs ALL DEPENDS ${TW_COMPRESSED_DOCS})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/data/changelog.gz
        DESTINATION ${TW_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/data/tonewright.1.gz ${CMAKE_BINARY_DIR}/data/tonewright-cli.1.gz
        DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tonewright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tonewright developers")
set(CPACK_PACKAGE_CONTACT "Tonewright developers <code@tonewright.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch encoder of WAV files to MP3, with ID3 tags")
# (No semicolon in it: CMake would take it for a list separator.)
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tonewright is a desktop tool that works off queues of audio files in\n"
  "batches. It encodes WAV files to MP3 through console encoders (MPEG audio\n"
  "Layers I, II and III), following their progress, decodes MPEG audio to WAV\n"
  "or raw files, re-encodes MP3 files with other settings, and writes ID3v1\n"
  "tags into the files it makes. Every new file is decoded whole and checked\n"
  "before it takes its name.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tonewright.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
