# Creates the Wine prefix of the test run once: cmake -D WINE_LOADER=...
# -D WINE_PREFIX=... -P CreateWinePrefix.cmake
if(EXISTS "${WINE_PREFIX}/system.reg")
  return()
endif()
set(ENV{WINEPREFIX} "${WINE_PREFIX}")
set(ENV{WINEDEBUG} "-all")
# No desktop integration and no Mono or Gecko prompts in a headless run.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=;winemenubuilder.exe=d")
execute_process(COMMAND "${WINE_LOADER}" wineboot --init
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wineboot failed (${result})")
endif()
get_filename_component(wine_dir "${WINE_LOADER}" DIRECTORY)
find_program(wineserver NAMES wineserver64 wineserver HINTS "${wine_dir}")
if(wineserver)
  execute_process(COMMAND "${wineserver}" -w)
endif()
