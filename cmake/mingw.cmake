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
    # clang does not find Debian's "12-posix" GCC folder by itself, and would
    # fall back to the build machine's own C++ headers: name MinGW's C++
    # headers and runtime libraries, and the MinGW sysroot for the rest.
    file(GLOB dormo_mingw_gcc_dirs LIST_DIRECTORIES true /usr/lib/gcc/${dormo_mingw_triple}/*-posix)
    list(SORT dormo_mingw_gcc_dirs COMPARE NATURAL ORDER DESCENDING)
    list(GET dormo_mingw_gcc_dirs 0 dormo_mingw_gcc)
    set(dormo_cxx_include ${dormo_mingw_gcc}/include/c++)
    set(CMAKE_SYSROOT /usr/${dormo_mingw_triple})
    set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${dormo_cxx_include} -isystem ${dormo_cxx_include}/${dormo_mingw_triple} -isystem ${dormo_cxx_include}/backward")
    # MinGW GCC links its thread library by itself; clang has to be told. The
    # link step sees the compile flags too, where -nostdinc++ means nothing.
    set(CMAKE_EXE_LINKER_FLAGS_INIT
        "-fuse-ld=lld -L${dormo_mingw_gcc} -lpthread -Wno-unused-command-line-argument")
else()
    set(CMAKE_C_COMPILER ${dormo_mingw_triple}-gcc-posix)
    set(CMAKE_CXX_COMPILER ${dormo_mingw_triple}-g++-posix)
endif()
set(CMAKE_RC_COMPILER ${dormo_mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${dormo_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
