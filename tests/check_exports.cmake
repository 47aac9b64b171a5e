# SPDX-License-Identifier: GPL-3.0-or-later
# Fails unless the library's dynamic symbol table defines exactly the functions
# named by EXPECTED, in nm's order and separated by commas (Java_kestrovan_runGLPK
# alone when not given).
# Usage: cmake -DNM=nm -DLIBRARY=libkestrovan.so [-DEXPECTED=Java_...,Java_...] -P check_exports.cmake
if(NOT DEFINED EXPECTED)
  set(EXPECTED Java_kestrovan_runGLPK)
endif()
string(REPLACE "," ";" EXPECTED "${EXPECTED}")
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(functions "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>"; T, W and i mark code.
  if(line MATCHES "^[0-9a-fA-F]* +[TtWwi] +(.+)$")
    list(APPEND functions "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT functions STREQUAL EXPECTED)
  message(FATAL_ERROR "expected ${EXPECTED} alone among the exported functions of ${LIBRARY}, found: "
    "[${functions}]\n${symbols}")
endif()
message(STATUS "exports: ${functions}")
