# The release of the shipped i686 program: `cmake --build <tree> --target
# bandas_dist` writes <tree>/dist/ (tools/dev dist copies it to dist/).
# The 64-bit tree exists only to run the tests, and releases nothing.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  return()
endif()

# The template starts with a UTF-8 byte-order mark, which configure_file
# keeps: without it older Notepads read the accents as Windows-1252.
set(BANDAS_RELEASE_LEEME "${PROJECT_BINARY_DIR}/release/LEEME.txt")
configure_file("${PROJECT_SOURCE_DIR}/tools/release/LEEME.txt.in" "${BANDAS_RELEASE_LEEME}"
               @ONLY NEWLINE_STYLE CRLF)

# Where the tests unpack the zip to run what it ships.
set(BANDAS_RELEASE_UNPACKED "${PROJECT_BINARY_DIR}/release/unpacked")

# Always run: the zip's entry times follow the last commit, which the build
# system cannot see change.
set(BANDAS_MAKE_DIST "${PROJECT_SOURCE_DIR}/tools/release/make-dist")
add_custom_target(bandas_dist
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${PROJECT_BINARY_DIR}/dist"
  COMMAND "${BANDAS_MAKE_DIST}" "${PROJECT_BINARY_DIR}/dist" "${PROJECT_VERSION}"
          "$<TARGET_FILE:bandas>" "$<TARGET_FILE:bandas-cli>" "${BANDAS_RELEASE_LEEME}"
  COMMENT "Writing the release into ${PROJECT_BINARY_DIR}/dist"
  VERBATIM)
add_dependencies(bandas_dist bandas bandas-cli)
