# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and the Debian package: the two libraries (class kestrovan's and
# the solver API's) go to Debian's JNI folder and the jar to share/java, where
# the jar's loader looks for them.
install(TARGETS kestrovan kestrovan_solver LIBRARY DESTINATION ${KESTROVAN_INSTALL_JNIDIR})
install_jar(kestrovan_jar DESTINATION ${KESTROVAN_INSTALL_JAVADIR})
# The copyright file in Debian's machine-readable format: kestrovan's licence and
# GLPK's, the licence text by reference to /usr/share/common-licenses/GPL-3.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian-copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# The jar's manifest (java/MANIFEST.MF) carries its copyright and licence; add_jar
# does not make the jar depend on it, so an edit would otherwise not reach the jar.
get_target_property(_kestrovan_jar_file kestrovan_jar JAR_FILE)
add_custom_command(OUTPUT ${_kestrovan_jar_file} APPEND DEPENDS ${PROJECT_SOURCE_DIR}/java/MANIFEST.MF)

set(CPACK_PACKAGE_NAME kestrovan)
set(CPACK_PACKAGE_VENDOR "kestrovan")
set(CPACK_PACKAGE_CONTACT "kestrovan developers <kestrovan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Solve linear programs with GLPK from Java through JNI")
set(CPACK_PACKAGE_DESCRIPTION
  "The Java class kestrovan and its native library: one JNI call hands a linear program to GLPK. The Java package org.kestrovan and its own native library solve a model and hand back status, objective and values. The jar also reads MPS files from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION java)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps (Debian's dpkg-dev, which needs the file command) adds the C
# and C++ runtimes from the library's links (GLPK, patched, is linked in); the jar needs a Java 17 runtime, and its solve mode Debian's gson (the jar's manifest names
# /usr/share/java/gson.jar).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The launcher's class-data archive is made on the installed system, for its Java runtime.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "java17-runtime-headless, libgoogle-gson-java")
include(CPack)
