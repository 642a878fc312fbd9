# Shared part of the MinGW-w64 cross toolchains; the per-bitness files set
# TVR_MINGW_TRIPLET and include this one.
#
# The -posix compiler variants give std::thread and std::mutex (used by the
# tests).  Everything is linked statically against the compiler's runtime
# (libgcc, libstdc++, winpthreads), so tvr_koriva.dll and the test programs
# need no MinGW DLL beside them: they import only system DLLs.

set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TVR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TVR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TVR_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TVR_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TVR_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")
set(CMAKE_DLLTOOL ${TVR_MINGW_TRIPLET}-dlltool CACHE FILEPATH "")
set(CMAKE_NM ${TVR_MINGW_TRIPLET}-nm CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${TVR_MINGW_TRIPLET}-objdump CACHE FILEPATH "")
set(CMAKE_STRIP ${TVR_MINGW_TRIPLET}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TVR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Lets ctest run the cross-built test programs.  The bitness is picked by
# Wine's loader from the executable itself.
find_program(TVR_WINE wine)
if(TVR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TVR_WINE})
endif()
