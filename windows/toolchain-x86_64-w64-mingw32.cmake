# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's MinGW-w64 x86_64 toolchain
# (packages g++-mingw-w64-x86-64 and its -posix variants).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KESTROVAN_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64.cmake)
