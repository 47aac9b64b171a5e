# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 32-bit Windows with Debian's MinGW-w64 i686 toolchain
# (packages g++-mingw-w64-i686 and its -posix variants).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KESTROVAN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64.cmake)
