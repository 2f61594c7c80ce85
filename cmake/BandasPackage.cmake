# The Debian package of bandas-cli, made by CPack's DEB generator from the
# install rules: `cmake --build <tree> --target bandas_native_dist` writes
# <tree>/dist/bandas-cli_<version>_<arch>.deb, the page
# bandas-<version>.html and the site bandas-<version>-site.zip (tools/dev dist
# copies them to dist/). The program is the plain one; cli/CMakeLists.txt installs it.
set(BANDAS_MAINTAINER "bandas maintainers <maintainers@bandas.example>")
set(BANDAS_DEBIAN_SOURCES "${PROJECT_SOURCE_DIR}/tools/release/debian")
set(BANDAS_PACKAGE_DOCS "${PROJECT_BINARY_DIR}/package-docs")

# Made at install time from the program just built, so that the manual page
# is its --help, and both carry the release's date, which the build system
# cannot see change.
install(CODE "execute_process(
  COMMAND \"${BANDAS_DEBIAN_SOURCES}/make-docs\" \"${BANDAS_PACKAGE_DOCS}\"
          \"$<TARGET_FILE:bandas-cli>\" \"${PROJECT_VERSION}\" \"${BANDAS_MAINTAINER}\"
  COMMAND_ERROR_IS_FATAL ANY)")
install(FILES "${BANDAS_PACKAGE_DOCS}/bandas-cli.1.gz" DESTINATION share/man/man1)
install(FILES "${BANDAS_DEBIAN_SOURCES}/bandas-cli.bash-completion"
        DESTINATION share/bash-completion/completions RENAME bandas-cli)
install(FILES "${BANDAS_DEBIAN_SOURCES}/copyright" "${BANDAS_PACKAGE_DOCS}/changelog.gz"
        DESTINATION share/doc/bandas-cli)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bandas-cli)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${BANDAS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw a BMP picture of repeating colour bands")
set(CPACK_PACKAGE_DESCRIPTION
    "bandas-cli writes a 1200 x 900 24-bit BMP picture of 2 to 7 horizontal
colour bands, each 2 to 50 pixels thick, repeated down the picture with a
white row after each repetition. It can write to standard output and open
the picture in the desktop's viewer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
# CPack builds the install's dependencies first, by default the whole tree
# with its tests; the target below builds only what it packs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The release ships the page and the site beside the package: none without
# the web part.
if(NOT BANDAS_WEB)
  return()
endif()
# Always run: the package's and the site zip's dates follow the last commit.
# The page that web/page makes goes out beside the package under the
# release's name, and the site that web/site makes as a zip.
add_custom_target(bandas_native_dist
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${PROJECT_BINARY_DIR}/dist"
  COMMAND "${PROJECT_SOURCE_DIR}/tools/release/make-deb" "${PROJECT_BINARY_DIR}/dist"
          "${CMAKE_CPACK_COMMAND}" "${PROJECT_BINARY_DIR}/CPackConfig.cmake"
  COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_BINARY_DIR}/web/bandas.html"
          "${PROJECT_BINARY_DIR}/dist/bandas-${PROJECT_VERSION}.html"
  COMMAND "${PROJECT_SOURCE_DIR}/tools/release/make-site-zip" "${PROJECT_BINARY_DIR}/dist"
          "${PROJECT_VERSION}" "${BANDAS_SITE_DIR}" ${BANDAS_SITE_FILES}
  COMMENT "Writing the native release into ${PROJECT_BINARY_DIR}/dist"
  VERBATIM)
add_dependencies(bandas_native_dist bandas-cli bandas_page bandas_site)
