# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows DLLs: their export tables, and both DLLs run under Wine by a
# JNI test host of our own, their text compared with the Linux library's on
# the same calls. Switched on by KESTROVAN_TEST_WINDOWS (scripts/test.sh sets
# it after windows/build.sh has built both DLLs and prepared Wine): these tests
# only read and run what that script left in KESTROVAN_WINDOWS_DIR, they build
# and install nothing.
option(KESTROVAN_TEST_WINDOWS "Test the Windows DLLs that windows/build.sh built (needs Wine)" OFF)
if(NOT KESTROVAN_TEST_WINDOWS)
  return()
endif()
set(KESTROVAN_WINDOWS_DIR "${CMAKE_BINARY_DIR}/windows" CACHE PATH "Build folder of windows/build.sh")

# The same host for Linux, loading libkestrovan.so with dlopen.
add_executable(kestrovan_jni_host ${PROJECT_SOURCE_DIR}/tests/windows/jni_host.cpp)
target_include_directories(kestrovan_jni_host PRIVATE ${JNI_INCLUDE_DIRS})
target_link_libraries(kestrovan_jni_host PRIVATE kestrovan_options ${CMAKE_DL_LIBS})
add_dependencies(kestrovan_jni_host kestrovan)

# The calls, written as files both hosts read: the echo example under each
# selector, echo numbers, two refused inputs, a GLPK failure, netlib's afiro
# and finnis, and a generated model large enough for the echo thread.
add_jar(kestrovan_windows_calls
  SOURCES ${PROJECT_SOURCE_DIR}/tests/windows/WriteCalls.java
  INCLUDE_JARS kestrovan_jar
  OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
get_target_property(_calls_jar kestrovan_windows_calls JAR_FILE)
get_target_property(_kestrovan_jar kestrovan_jar JAR_FILE)
set(_calls_dir ${CMAKE_CURRENT_BINARY_DIR}/windows-calls)
add_test(NAME windows.write_calls
  COMMAND ${Java_JAVA_EXECUTABLE} -cp ${_calls_jar}:${_kestrovan_jar} WriteCalls ${_calls_dir}
    /usr/share/coin/Data/Sample)
set_tests_properties(windows.write_calls PROPERTIES LABELS windows FIXTURES_SETUP windows_calls)

foreach(target x86 x64)
  add_test(NAME windows.exports.${target}
    COMMAND bash ${PROJECT_SOURCE_DIR}/windows/check-exports.sh ${target}
      ${KESTROVAN_WINDOWS_DIR}/${target}/kestrovan.dll)
  add_test(NAME windows.wine.${target}
    COMMAND bash ${PROJECT_SOURCE_DIR}/windows/test-wine.sh ${target} ${KESTROVAN_WINDOWS_DIR}
      $<TARGET_FILE:kestrovan_jni_host> $<TARGET_FILE:kestrovan> ${_calls_dir})
  set_tests_properties(windows.exports.${target} windows.wine.${target} PROPERTIES LABELS windows)
  set_tests_properties(windows.wine.${target} PROPERTIES
    FIXTURES_REQUIRED windows_calls
    SKIP_RETURN_CODE 77
    TIMEOUT 600)
endforeach()
