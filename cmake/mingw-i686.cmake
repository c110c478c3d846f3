# 32-bit Windows, cross-compiled with mingw-w64; tests run under Wine.
set(OSEDITION_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
