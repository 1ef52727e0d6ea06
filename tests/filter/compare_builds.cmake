# Runs the native harness and the Windows harness under Wine on the same
# inputs and requires the same bytes from both: the import of a UTF-16 style
# sheet and the export, to a file and to memory, of a host block, both with
# style names whose letters the Western code page lacks. Run with
# -D NATIVE=<native cssfilter> -D HARNESS=<cssfilter.exe>
# -D EMULATOR=<loader> -D DATA=<fixture folder> -D WORK=<scratch folder>.
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/same_bytes.cmake")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# run(<build> <arguments>...): one harness of the build, which must succeed.
function(run build)
  if(build STREQUAL "native")
    set(command "${NATIVE}")
  else()
    set(command ${EMULATOR} "${HARNESS}")
  endif()
  execute_process(COMMAND ${command} ${ARGN}
                  WORKING_DIRECTORY "${WORK}"
                  OUTPUT_QUIET ERROR_VARIABLE stderr RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${build} cssfilter ${ARGN}: status ${status}\n"
                        "stderr: ${stderr}")
  endif()
endfunction()

# The block is packed once, so that both exports read the same bytes.
run(native pack "${DATA}/best_fit_names.json" -o names.blk)

foreach(build native windows)
  run(${build} import "${DATA}/best_fit_names.css" --raw ${build}_import.raw)
  run(${build} export names.blk -o ${build}_file.css)
  run(${build} export --memory names.blk -o ${build}_memory.css)
endforeach()

foreach(output import.raw file.css memory.css)
  expect_same_bytes("${WORK}" "${output}")
endforeach()

# Both builds took the Western code page's near letters, not "?" for each.
file(READ "${WORK}/windows_file.css" text)
string(FIND "${text}" "Adam_H {" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the export lacks the best-fit name Adam_H: ${text}")
endif()
