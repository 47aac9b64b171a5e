# SPDX-License-Identifier: GPL-3.0-or-later
# The Maven artifacts in build/release, named in Maven's way: org.kestrovan:kestrovan:VERSION, the
# module jar with the solver's native libraries inside, its pom, its sources jar and its javadoc
# jar; and org.kestrovan:kestrovan-cli:VERSION, the command line's executable jar (the class
# kestrovan and org.kestrovan.cli, with the call's native libraries inside) and its pom, which
# depends on the first and on gson.
# The natives come from KESTROVAN_NATIVES_DIR (one PLATFORM/ folder each, as
# scripts/build-natives.sh writes them; scripts/release.sh sets it) or, without it, from this
# build's own two libraries for the platform it runs on.
set(KESTROVAN_NATIVES_DIR "" CACHE PATH "Folder of PLATFORM/ folders of native libraries for the release jar")
set(KESTROVAN_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
set(KESTROVAN_RELEASE_NAME kestrovan-${PROJECT_VERSION})
set(KESTROVAN_RELEASE_JAR ${KESTROVAN_RELEASE_DIR}/${KESTROVAN_RELEASE_NAME}.jar)

# The module alone, compiled apart from the command-line jar. Its string concatenations are
# compiled to StringBuilder calls: the JVM's default links each one on first use, which costs the
# first solve of a new JVM tens of milliseconds in the loader alone.
set(_java_flags "${CMAKE_JAVA_COMPILE_FLAGS}")
list(APPEND CMAKE_JAVA_COMPILE_FLAGS -XDstringConcat=inline)
add_jar(kestrovan_module
  SOURCES ${PROJECT_SOURCE_DIR}/java/module-info.java ${KESTROVAN_JAVA_MODULE_SOURCES}
  OUTPUT_NAME kestrovan-module
  OUTPUT_DIR ${CMAKE_BINARY_DIR}/module)
set(CMAKE_JAVA_COMPILE_FLAGS "${_java_flags}")
get_target_property(_module_jar kestrovan_module JAR_FILE)

# The platform as org.kestrovan.internal.NativeLibrary.platform() names it.
string(TOLOWER "${CMAKE_SYSTEM_NAME}" _os)
set(_arch ${CMAKE_SYSTEM_PROCESSOR})
if(_arch MATCHES "^(AMD64|amd64|x64)$")
  set(_arch x86_64)
elseif(_arch MATCHES "^i.86$")
  set(_arch x86)
elseif(_arch STREQUAL "arm64")
  set(_arch aarch64)
endif()
set(KESTROVAN_HOST_PLATFORM ${_os}-${_arch})

find_program(KESTROVAN_JAR_TOOL jar HINTS ${JAVA_HOME}/bin REQUIRED)
find_program(KESTROVAN_JAVADOC_TOOL javadoc HINTS ${JAVA_HOME}/bin REQUIRED)
if(KESTROVAN_NATIVES_DIR)
  file(GLOB_RECURSE _natives ${KESTROVAN_NATIVES_DIR}/*)
  set(_natives_args -DNATIVES_DIR=${KESTROVAN_NATIVES_DIR})
  set(_natives_depends ${_natives})
else()
  set(_natives_args -DPLATFORM=${KESTROVAN_HOST_PLATFORM}
    "-DLIBRARIES=$<TARGET_FILE:kestrovan>|$<TARGET_FILE:kestrovan_solver>")
  set(_natives_depends kestrovan kestrovan_solver)
endif()
add_custom_command(OUTPUT ${KESTROVAN_RELEASE_JAR}
  COMMAND ${CMAKE_COMMAND} -DJAR=${KESTROVAN_JAR_TOOL} -DMODULE_JAR=${_module_jar} -DOUTPUT=${KESTROVAN_RELEASE_JAR}
    -DSTAGING=${CMAKE_BINARY_DIR}/natives-staging "-DNAMES=kestrovan_solver[.]" ${_natives_args} -P ${PROJECT_SOURCE_DIR}/cmake/BundleNatives.cmake
  DEPENDS kestrovan_module ${_module_jar} ${_natives_depends} ${PROJECT_SOURCE_DIR}/cmake/BundleNatives.cmake
  COMMENT "Bundling the native libraries into ${KESTROVAN_RELEASE_NAME}.jar" VERBATIM)

configure_file(${PROJECT_SOURCE_DIR}/cmake/kestrovan.pom.in ${KESTROVAN_RELEASE_DIR}/${KESTROVAN_RELEASE_NAME}.pom @ONLY)

# The sources jar: the module's sources as the packages lay them out.
set(_sources_jar ${KESTROVAN_RELEASE_DIR}/${KESTROVAN_RELEASE_NAME}-sources.jar)
set(_sources_tree ${CMAKE_BINARY_DIR}/release-sources)
set(_copy_sources "")
foreach(_source IN LISTS KESTROVAN_JAVA_MODULE_SOURCES)
  string(REGEX REPLACE ".*/(org/kestrovan/.*)$" "\\1" _relative ${_source})
  list(APPEND _copy_sources COMMAND ${CMAKE_COMMAND} -E copy ${_source} ${_sources_tree}/${_relative})
endforeach()
add_custom_command(OUTPUT ${_sources_jar}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_sources_tree}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/java/module-info.java ${_sources_tree}/module-info.java
  ${_copy_sources}
  COMMAND ${KESTROVAN_JAR_TOOL} --create --file ${_sources_jar} -C ${_sources_tree} .
  DEPENDS ${PROJECT_SOURCE_DIR}/java/module-info.java ${KESTROVAN_JAVA_MODULE_SOURCES}
  COMMENT "Packaging the sources of module org.kestrovan" VERBATIM)

# The javadoc of the exported API; any warning (a missing comment among them) fails the build.
set(_javadoc_jar ${KESTROVAN_RELEASE_DIR}/${KESTROVAN_RELEASE_NAME}-javadoc.jar)
set(_javadoc_tree ${CMAKE_BINARY_DIR}/javadoc)
add_custom_command(OUTPUT ${_javadoc_jar}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_javadoc_tree}
  COMMAND ${KESTROVAN_JAVADOC_TOOL} -quiet -Xdoclint:all -Xdoclint/package:org.kestrovan -Werror -d ${_javadoc_tree}
    -doctitle "kestrovan ${PROJECT_VERSION}" ${PROJECT_SOURCE_DIR}/java/module-info.java ${KESTROVAN_JAVA_MODULE_SOURCES}
  COMMAND ${KESTROVAN_JAR_TOOL} --create --file ${_javadoc_jar} -C ${_javadoc_tree} .
  DEPENDS ${PROJECT_SOURCE_DIR}/java/module-info.java ${KESTROVAN_JAVA_MODULE_SOURCES}
  COMMENT "Generating and packaging the javadoc of module org.kestrovan" VERBATIM)

# The command line's artifact. Its jar finds the module's jar and gson through its manifest's
# Class-Path, beside it (the release folder) or where a Maven repository keeps them, else Debian's
# gson; so java -jar runs it from the release folder or from a local Maven repository.
file(GLOB _gson_jars /usr/share/maven-repo/com/google/code/gson/gson/*/gson-*.jar)
list(FILTER _gson_jars EXCLUDE REGEX "/debian/")
if(NOT _gson_jars)
  message(FATAL_ERROR "Debian's gson is not in /usr/share/maven-repo: install libgoogle-gson-java")
endif()
list(GET _gson_jars 0 KESTROVAN_GSON_JAR)
get_filename_component(KESTROVAN_GSON_VERSION ${KESTROVAN_GSON_JAR} DIRECTORY)
get_filename_component(KESTROVAN_GSON_VERSION ${KESTROVAN_GSON_VERSION} NAME)
# Kept in the cache for scripts/release.sh, which puts that gson beside the jar.
set(KESTROVAN_GSON_VERSION ${KESTROVAN_GSON_VERSION} CACHE INTERNAL "Debian's gson version, which the command line's artifact names")
set(_gson gson-${KESTROVAN_GSON_VERSION}.jar)
set(KESTROVAN_CLI_CLASS_PATH "${KESTROVAN_RELEASE_NAME}.jar ${_gson} ../../kestrovan/${PROJECT_VERSION}/${KESTROVAN_RELEASE_NAME}.jar \
 ../../../com/google/code/gson/gson/${KESTROVAN_GSON_VERSION}/${_gson} /usr/share/java/gson.jar")
configure_file(${PROJECT_SOURCE_DIR}/cmake/kestrovan-cli.MF.in ${CMAKE_BINARY_DIR}/kestrovan-cli.MF @ONLY)
set(KESTROVAN_RELEASE_CLI_NAME kestrovan-cli-${PROJECT_VERSION})
set(KESTROVAN_RELEASE_CLI_JAR ${KESTROVAN_RELEASE_DIR}/${KESTROVAN_RELEASE_CLI_NAME}.jar)
add_jar(kestrovan_cli_classes
  SOURCES ${KESTROVAN_JAVA_CLI_SOURCES}
  INCLUDE_JARS ${_module_jar} ${KESTROVAN_JAVA_LIBRARY_JARS}
  OUTPUT_NAME kestrovan-cli-classes
  OUTPUT_DIR ${CMAKE_BINARY_DIR}/module
  ENTRY_POINT ${KESTROVAN_JAVA_MAIN_CLASS}
  MANIFEST ${CMAKE_BINARY_DIR}/kestrovan-cli.MF)
add_dependencies(kestrovan_cli_classes kestrovan_module)
get_target_property(_cli_classes_jar kestrovan_cli_classes JAR_FILE)
add_custom_command(OUTPUT ${KESTROVAN_RELEASE_CLI_JAR}
  COMMAND ${CMAKE_COMMAND} -DJAR=${KESTROVAN_JAR_TOOL} -DMODULE_JAR=${_cli_classes_jar} -DOUTPUT=${KESTROVAN_RELEASE_CLI_JAR}
    -DSTAGING=${CMAKE_BINARY_DIR}/cli-natives-staging -DFOLDER=org/kestrovan/cli/natives "-DNAMES=^(lib)?kestrovan[.]"
    ${_natives_args} -P ${PROJECT_SOURCE_DIR}/cmake/BundleNatives.cmake
  DEPENDS kestrovan_cli_classes ${_cli_classes_jar} ${_natives_depends} ${PROJECT_SOURCE_DIR}/cmake/BundleNatives.cmake
  COMMENT "Bundling the call's native libraries into ${KESTROVAN_RELEASE_CLI_NAME}.jar" VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/cmake/kestrovan-cli.pom.in ${KESTROVAN_RELEASE_DIR}/${KESTROVAN_RELEASE_CLI_NAME}.pom @ONLY)

add_custom_target(kestrovan_release ALL DEPENDS ${KESTROVAN_RELEASE_JAR} ${_sources_jar} ${_javadoc_jar}
  ${KESTROVAN_RELEASE_CLI_JAR})
