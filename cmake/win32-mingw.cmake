# Toolchain for the 32-bit Windows production flavour, whose programs run
# under 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZUN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-mingw.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh --win32)
