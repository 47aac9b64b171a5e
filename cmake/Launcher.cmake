# SPDX-License-Identifier: GPL-3.0-or-later
# The launcher `kestrovan`: starts the command line with a class-data archive of the classes it
# loads (cmake/kestrovan-launcher.sh.in). The archive belongs to the Java runtime that made it and
# to the jar's path, so it is made where it is used: in the build folder by the build (next to
# build/kestrovan), and for an installation by the installation (cmake --install without DESTDIR)
# or by the Debian package's postinst. Both make it by one run of the launcher that solves a small
# model with KESTROVAN_MAKE_ARCHIVE set.

# configure_file template values: the jar and the archive relative to the launcher's folder.
function(kestrovan_launcher output jar archive)
  set(KESTROVAN_LAUNCHER_JAR ${jar})
  set(KESTROVAN_LAUNCHER_ARCHIVE ${archive})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrovan-launcher.sh.in ${output} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

kestrovan_launcher(${CMAKE_BINARY_DIR}/kestrovan kestrovan.jar kestrovan.jsa)
set(_training_model ${PROJECT_SOURCE_DIR}/examples/feed-mix.mps)
# A sanitizer build's libraries need the sanitizer's runtime loaded first, which a plain JVM does
# not do: there the launcher starts without an archive.
if(NOT KESTROVAN_SANITIZE)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/kestrovan.jsa
    COMMAND ${CMAKE_COMMAND} -E env KESTROVAN_MAKE_ARCHIVE=1 JAVA_HOME=${JAVA_HOME}
      ${CMAKE_BINARY_DIR}/kestrovan solve --output ${CMAKE_BINARY_DIR}/kestrovan-archive-run.json ${_training_model}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/kestrovan-archive-run.json
    DEPENDS kestrovan_jar kestrovan_solver ${CMAKE_BINARY_DIR}/kestrovan ${_training_model}
    COMMENT "Making the class-data archive of the command line (kestrovan.jsa)"
    VERBATIM)
  add_custom_target(kestrovan_archive ALL DEPENDS ${CMAKE_BINARY_DIR}/kestrovan.jsa)
endif()

# Installed: bin/kestrovan, the jar in share/java, the archive in lib/kestrovan, the model its
# training run solves in share/kestrovan.
set(KESTROVAN_INSTALL_ARCHIVEDIR lib/kestrovan)
set(KESTROVAN_INSTALL_TRAININGDIR ${CMAKE_INSTALL_DATADIR}/kestrovan)
file(RELATIVE_PATH _jar_from_bin ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${KESTROVAN_INSTALL_JAVADIR}/kestrovan.jar)
file(RELATIVE_PATH _archive_from_bin ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${KESTROVAN_INSTALL_ARCHIVEDIR}/kestrovan.jsa)
kestrovan_launcher(${CMAKE_BINARY_DIR}/installed/kestrovan ${_jar_from_bin} ${_archive_from_bin})
install(PROGRAMS ${CMAKE_BINARY_DIR}/installed/kestrovan DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_training_model} DESTINATION ${KESTROVAN_INSTALL_TRAININGDIR})
install(DIRECTORY DESTINATION ${KESTROVAN_INSTALL_ARCHIVEDIR})
# The archive is made last, once the jar and the libraries it loads are installed:
# kestrovan_install_archive() is called after every other install rule.
function(kestrovan_install_archive)
  # The launcher and the model are found under the prefix of the installation being made
  # (cmake --install --prefix may name another than the configured one): CMAKE_INSTALL_PREFIX is
  # escaped here so that the installation script reads its own. A staged installation (DESTDIR, as
  # for a package) would make an archive for paths it does not run from: the package's postinst
  # makes it instead.
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      execute_process(COMMAND sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make-archive.sh
        \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kestrovan\"
        \"\${CMAKE_INSTALL_PREFIX}/${KESTROVAN_INSTALL_TRAININGDIR}/feed-mix.mps\" RESULT_VARIABLE _made)
      if(NOT _made EQUAL 0)
        message(WARNING \"kestrovan: no class-data archive made; the launcher starts without one\")
      endif()
    endif()")
endfunction()
