# Toolchain for the 32-bit Windows production flavour (built and checked, not run).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZUN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-mingw.cmake)
