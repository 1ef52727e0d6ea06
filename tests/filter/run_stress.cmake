# Runs the import and export fixtures many times in twelve concurrent
# processes of the replay runner, 54 000 calls in all; every call must
# give what the first call of its process gave. Run with
# -D EMULATOR=<loader> -D RUNNER=<program> -D LIBRARY=<name> -D DATA=<folder>.
cmake_minimum_required(VERSION 3.20)

set(import_repeats 5000)
# Each repeat of an export makes two calls, to memory and to a file.
set(export_repeats 2000)
set(commands "")
foreach(process RANGE 1 6)
  list(APPEND commands COMMAND ${EMULATOR} "${RUNNER}" "${LIBRARY}" repeat
       import "${DATA}/styles.css" ${import_repeats})
  list(APPEND commands COMMAND ${EMULATOR} "${RUNNER}" "${LIBRARY}" repeat
       export "${DATA}/harness_files/styles.blk" ${export_repeats})
endforeach()

# The commands of one execute_process run side by side (as a pipeline whose
# output nobody reads); each reports on standard error.
get_filename_component(runner_dir "${RUNNER}" DIRECTORY)
execute_process(${commands}
                WORKING_DIRECTORY "${runner_dir}"
                OUTPUT_QUIET ERROR_VARIABLE reports
                RESULTS_VARIABLE results)
message("${reports}")
foreach(result IN LISTS results)
  if(NOT result STREQUAL "0")
    message(FATAL_ERROR "a runner process ended with ${result}: ${results}")
  endif()
endforeach()
