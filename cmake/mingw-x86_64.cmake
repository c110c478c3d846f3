# 64-bit Windows, cross-compiled with mingw-w64; tests run under Wine.
set(OSEDITION_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
