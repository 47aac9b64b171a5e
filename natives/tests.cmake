# SPDX-License-Identifier: GPL-3.0-or-later
# The release libraries of every platform (scripts/build-natives.sh): their
# export tables and what they link, and both libraries of each platform run
# by the JNI test host, their output compared with the system build's on the
# same calls: the Windows DLLs under Wine, ARM64 Linux under qemu-user, x86-64
# Linux here. Switched on by KESTROVAN_TEST_NATIVES (scripts/test.sh sets it
# after scripts/build-natives.sh has built them and prepared Wine): these
# tests only read and run what that script left in KESTROVAN_NATIVES_BUILD_DIR,
# they build and install nothing. KESTROVAN_TEST_WINDOWS=OFF leaves the
# Windows platforms out.
option(KESTROVAN_TEST_NATIVES "Test the release libraries that scripts/build-natives.sh built" OFF)
option(KESTROVAN_TEST_WINDOWS "With KESTROVAN_TEST_NATIVES, test the Windows DLLs too (needs Wine)" ON)
if(NOT KESTROVAN_TEST_NATIVES)
  return()
endif()
set(KESTROVAN_NATIVES_BUILD_DIR "${CMAKE_BINARY_DIR}" CACHE PATH "Build folder of scripts/build-natives.sh")
# The oldest glibc the Linux libraries run on, as docs/natives.md and the
# README give it: the newest GLIBC_ symbol version they may need.
set(KESTROVAN_NATIVES_GLIBC 2.34)

# The same host for the system build, loading its libraries with dlopen: the
# reference every platform is compared with.
add_executable(kestrovan_jni_host ${PROJECT_SOURCE_DIR}/tests/windows/jni_host.cpp)
target_include_directories(kestrovan_jni_host PRIVATE ${JNI_INCLUDE_DIRS})
target_link_libraries(kestrovan_jni_host PRIVATE kestrovan_options kestrovan_jni_headers ${CMAKE_DL_LIBS})
add_dependencies(kestrovan_jni_host kestrovan kestrovan_solver)

# Stands in for the solver library in a JVM and records the calls Solver.solve
# makes, for the host to replay.
add_library(kestrovan_solver_recorder SHARED ${PROJECT_SOURCE_DIR}/tests/windows/solver_recorder.cpp)
target_include_directories(kestrovan_solver_recorder PRIVATE ${JNI_INCLUDE_DIRS})
target_link_libraries(kestrovan_solver_recorder PRIVATE kestrovan_options kestrovan_jni_headers)

# The calls, written as files every host reads. runGLPK: the echo example
# under each selector, echo numbers, two refused inputs, a GLPK failure,
# netlib's afiro and finnis, and a generated model large enough for the echo
# thread. The solver: netlib's afiro, brandy, e226 and finnis, other methods,
# a model with integer columns, and a log consumer.
add_jar(kestrovan_windows_calls
  SOURCES ${PROJECT_SOURCE_DIR}/tests/windows/WriteCalls.java ${PROJECT_SOURCE_DIR}/tests/windows/WriteSolves.java
  INCLUDE_JARS kestrovan_jar
  OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
get_target_property(_calls_jar kestrovan_windows_calls JAR_FILE)
get_target_property(_kestrovan_jar kestrovan_jar JAR_FILE)
set(_calls_dir ${CMAKE_CURRENT_BINARY_DIR}/native-calls)
add_test(NAME natives.write_calls
  COMMAND ${Java_JAVA_EXECUTABLE} -cp ${_calls_jar}:${_kestrovan_jar} WriteCalls ${_calls_dir}
    /usr/share/coin/Data/Sample)
add_test(NAME natives.record_solves
  COMMAND ${Java_JAVA_EXECUTABLE} -Dkestrovan.solver.library=$<TARGET_FILE:kestrovan_solver_recorder>
    -cp ${_calls_jar}:${_kestrovan_jar} WriteSolves ${_calls_dir} /usr/share/coin/Data/Sample)
set_tests_properties(natives.write_calls natives.record_solves PROPERTIES LABELS natives FIXTURES_SETUP native_calls)
# Both write into the same folder.
set_tests_properties(natives.record_solves PROPERTIES DEPENDS natives.write_calls)

set(_platforms linux-x86_64 linux-aarch64)
if(KESTROVAN_TEST_WINDOWS)
  list(APPEND _platforms windows-x86_64 windows-x86)
endif()
foreach(platform IN LISTS _platforms)
  if(platform MATCHES "^linux-")
    set(_dir ${KESTROVAN_NATIVES_BUILD_DIR}/${platform})
    add_test(NAME natives.exports.${platform}.kestrovan
      COMMAND bash ${PROJECT_SOURCE_DIR}/natives/check-linux.sh ${platform} ${_dir}/libkestrovan.so
        Java_kestrovan_runGLPK ${KESTROVAN_NATIVES_GLIBC})
    add_test(NAME natives.exports.${platform}.kestrovan_solver
      COMMAND bash ${PROJECT_SOURCE_DIR}/natives/check-linux.sh ${platform} ${_dir}/libkestrovan_solver.so
        Java_org_kestrovan_Solver_solveNative,Java_org_kestrovan_Solver_glpkVersionNative,Java_org_kestrovan_GlpkFormats_readNative,Java_org_kestrovan_GlpkFormats_writeNative
        ${KESTROVAN_NATIVES_GLIBC})
  else()
    if(platform STREQUAL "windows-x86")
      set(_target x86)
      set(_run_glpk_export _Java_kestrovan_runGLPK@44)
      set(_solver_export _Java_org_kestrovan_Solver_solveNative@16,_Java_org_kestrovan_Solver_glpkVersionNative@8)
    else()
      set(_target x64)
      set(_run_glpk_export Java_kestrovan_runGLPK)
      set(_solver_export Java_org_kestrovan_Solver_solveNative,Java_org_kestrovan_Solver_glpkVersionNative)
    endif()
    set(_dir ${KESTROVAN_NATIVES_BUILD_DIR}/windows/${_target})
    add_test(NAME natives.exports.${platform}.kestrovan
      COMMAND bash ${PROJECT_SOURCE_DIR}/windows/check-exports.sh ${_target} ${_dir}/kestrovan.dll
        ${_run_glpk_export})
    add_test(NAME natives.exports.${platform}.kestrovan_solver
      COMMAND bash ${PROJECT_SOURCE_DIR}/windows/check-exports.sh ${_target} ${_dir}/kestrovan_solver.dll
        ${_solver_export})
  endif()
  add_test(NAME natives.run.${platform}.kestrovan
    COMMAND bash ${PROJECT_SOURCE_DIR}/natives/test-platform.sh ${platform} ${KESTROVAN_NATIVES_BUILD_DIR}
      $<TARGET_FILE:kestrovan_jni_host> $<TARGET_FILE:kestrovan> ${_calls_dir} calls.list)
  add_test(NAME natives.run.${platform}.kestrovan_solver
    COMMAND bash ${PROJECT_SOURCE_DIR}/natives/test-platform.sh ${platform} ${KESTROVAN_NATIVES_BUILD_DIR}
      $<TARGET_FILE:kestrovan_jni_host> $<TARGET_FILE:kestrovan_solver> ${_calls_dir} solves.list)
  set_tests_properties(natives.exports.${platform}.kestrovan natives.exports.${platform}.kestrovan_solver
    natives.run.${platform}.kestrovan natives.run.${platform}.kestrovan_solver PROPERTIES LABELS natives)
  # One run of a platform at a time: a Wine run stops its Wine server when it ends.
  set_tests_properties(natives.run.${platform}.kestrovan natives.run.${platform}.kestrovan_solver PROPERTIES
    FIXTURES_REQUIRED native_calls
    SKIP_RETURN_CODE 77
    TIMEOUT 600
    RESOURCE_LOCK ${platform})
endforeach()
