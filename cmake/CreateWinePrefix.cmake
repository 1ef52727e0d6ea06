# Makes the Wine prefix of a run and starts or stops its Wine session:
#   cmake -D WINE_LOADER=... -D WINE_PREFIX=... [-D WINE_ACTION=start|stop]
#         -P CreateWinePrefix.cmake
# start (the default) creates the prefix once, gives it the settings below
# and starts a server that stays up with a desktop that stays open; stop
# ends that server and every Windows program of the prefix.
#
# A machine without a display gives Wine no graphics driver, so its desktop
# process cannot start, and every program that touches the cursor (every
# import and export) waits about a second for it, or not, from run to run.
# The null driver lets the desktop start without a display, and an idle
# shell window holds it open, so that no program starts or waits for one.
# Without a theme, the first cursor call does not parse the default one.
#
# The first program of a new server starts Wine's services, which inherit
# its standard output and keep it open: a caller that captures the output
# of that program waits for them. The server and the services are started
# here with every output going to /dev/null.
if(NOT WINE_ACTION)
  set(WINE_ACTION start)
endif()
set(ENV{WINEPREFIX} "${WINE_PREFIX}")
set(ENV{WINEDEBUG} "-all")
# No desktop integration and no Mono or Gecko prompts in a headless run.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=;winemenubuilder.exe=d")
get_filename_component(wine_dir "${WINE_LOADER}" DIRECTORY)
find_program(wineserver NAMES wineserver64 wineserver HINTS "${wine_dir}"
             NO_CACHE)
if(NOT wineserver)
  message(FATAL_ERROR "no wineserver beside ${WINE_LOADER}")
endif()

# Runs a Wine command detached from the caller's input and output.
function(run_quietly)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result
                  INPUT_FILE /dev/null OUTPUT_FILE /dev/null
                  ERROR_FILE /dev/null)
  set(result "${result}" PARENT_SCOPE)
endfunction()

if(WINE_ACTION STREQUAL "stop")
  run_quietly("${wineserver}" -k)
  return()
endif()

if(NOT EXISTS "${WINE_PREFIX}/system.reg")
  run_quietly("${WINE_LOADER}" wineboot --init)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "wineboot failed (${result})")
  endif()
  run_quietly("${wineserver}" -w)
endif()

set(settings
  "HKCU\\Software\\Wine\\Drivers|Graphics|null|\"Graphics\"=\"null\""
  "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager|ThemeActive|0|\"ThemeActive\"=\"0\"")
file(READ "${WINE_PREFIX}/user.reg" user_registry)
foreach(setting IN LISTS settings)
  string(REPLACE "|" ";" parts "${setting}")
  list(GET parts 0 key)
  list(GET parts 1 name)
  list(GET parts 2 value)
  list(GET parts 3 stored)
  string(FIND "${user_registry}" "${stored}" found)
  if(found EQUAL -1)
    run_quietly("${WINE_LOADER}" reg add "${key}" /v "${name}" /d "${value}"
                /f)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "cannot set ${name} in ${key} (${result})")
    endif()
  endif()
endforeach()

# A server that stays up, its services and the shell window that holds the
# desktop open; start returns at once, the window stays.
run_quietly("${wineserver}" -p)
foreach(attempt 1 2)
  run_quietly("${WINE_LOADER}" start explorer.exe)
  if(result EQUAL 0)
    break()
  endif()
endforeach()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot start the desktop of ${WINE_PREFIX} (${result})")
endif()
