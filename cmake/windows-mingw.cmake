# Shared part of the Windows toolchains: MinGW-w64 with POSIX threads, the C
# and C++ runtimes linked statically so that the DLL and the programs need
# nothing beside themselves. ZUN_MINGW_TRIPLE is set by the including file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ZUN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZUN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZUN_MINGW_TRIPLE}-windres)

# Cross-built libraries (libyaml, RapidJSON's headers) live in a prefix of
# their own, beside the compilers' sysroot; tools/install-windows-deps.sh fills it.
if(NOT DEFINED ZUN_WINDOWS_DEPS)
  if(DEFINED ENV{ZUN_WINDOWS_DEPS})
    set(ZUN_WINDOWS_DEPS $ENV{ZUN_WINDOWS_DEPS})
  else()
    set(ZUN_WINDOWS_DEPS /opt/zun-windows-deps)
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ZUN_MINGW_TRIPLE} ${ZUN_WINDOWS_DEPS}/${ZUN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
