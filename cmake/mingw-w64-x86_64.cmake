# Cross build for 64-bit Windows with mingw-w64 (posix threads flavour); the
# tests run under Wine through the crosscompiling emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

# Libraries and headers come only from the mingw sysroot; programs (Wine,
# code generators) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The 64-bit Wine loader, so that plain ctest runs the Windows programs.
find_program(FILTER_WINE_LOADER NAMES wine64 wine
             PATHS /usr/lib/wine /usr/lib64/wine /opt/wine-stable/bin)
# Now and then Wine ends a program with status 1 before it runs, when the
# build machine's random placement of Wine's own mappings has taken the
# fixed address of the page that every Windows process shares with the
# system (Wine reports "failed to map the shared user data"); here about one
# start in five thousand. A test, or a harness whose status is the filter's
# result code, would then report a failure that never happened. With the
# placement fixed (setarch -R) the page is always free; where the system
# refuses that, as some containers do, Wine starts as it is.
if(FILTER_WINE_LOADER)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${FILTER_WINE_LOADER}")
  find_program(FILTER_SETARCH NAMES setarch)
  if(FILTER_SETARCH)
    execute_process(COMMAND "${FILTER_SETARCH}" x86_64 -R true
                    RESULT_VARIABLE fixed_placement OUTPUT_QUIET ERROR_QUIET)
    if(fixed_placement EQUAL 0)
      set(CMAKE_CROSSCOMPILING_EMULATOR
          "${FILTER_SETARCH};x86_64;-R;${FILTER_WINE_LOADER}")
    endif()
  endif()
endif()

# No mingw runtime DLL (libgcc, libstdc++, winpthread) next to the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
