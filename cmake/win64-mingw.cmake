# Toolchain for the 64-bit Windows flavour, whose programs run under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZUN_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-mingw.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
