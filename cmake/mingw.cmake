# Cross-compiles for Windows with Debian's MinGW-w64: the headers, import
# libraries and C++ runtime of the ${DORMO_MINGW_ARCH}-w64-mingw32 target, and
# either MinGW's own GCC (posix threads) or, with DORMO_MINGW_CLANG, clang with
# lld over the same headers and libraries. Included by the mingw-*.cmake
# toolchain files, which set those two variables.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${DORMO_MINGW_ARCH})
set(dormo_mingw_triple ${DORMO_MINGW_ARCH}-w64-mingw32)

if(DORMO_MINGW_CLANG)
    set(CMAKE_C_COMPILER clang)
    set(CMAKE_CXX_COMPILER clang++)
    set(CMAKE_C_COMPILER_TARGET ${dormo_mingw_triple})
    set(CMAKE_CXX_COMPILER_TARGET ${dormo_mingw_triple})
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
else()
    set(CMAKE_C_COMPILER ${dormo_mingw_triple}-gcc-posix)
    set(CMAKE_CXX_COMPILER ${dormo_mingw_triple}-g++-posix)
endif()
set(CMAKE_RC_COMPILER ${dormo_mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${dormo_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
