# What both mingw-w64 toolchains share; OSEDITION_MINGW_TRIPLET names one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${OSEDITION_MINGW_TRIPLET})

set(CMAKE_C_COMPILER ${OSEDITION_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${OSEDITION_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${OSEDITION_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${OSEDITION_MINGW_TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${OSEDITION_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every Windows program a test starts runs under Wine: in one prefix that
# the presets' Windows builds share, in the checkout's build folder; in a
# prefix of its own for a build folder elsewhere.
get_filename_component(osedition_builds ${CMAKE_BINARY_DIR} DIRECTORY)
if(osedition_builds STREQUAL "${CMAKE_SOURCE_DIR}/build")
  set(OSEDITION_WINE_PREFIX ${osedition_builds}/wine-prefix)
else()
  set(OSEDITION_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../tools/wine/run.sh --prefix ${OSEDITION_WINE_PREFIX})
