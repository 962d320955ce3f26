# 64-bit Windows with Debian's MinGW-w64 GCC.
set(DORMO_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
