# 32-bit Windows with Debian's clang and lld over MinGW-w64's headers and
# libraries: a second compiler for Dormo.exe.
set(DORMO_MINGW_ARCH i686)
set(DORMO_MINGW_CLANG ON)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
