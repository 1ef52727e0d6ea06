# Runs lsp_neovim_test.lua in headless Neovim against the server and
# compares what the client received: the findings of each kinds fixture
# with the positions that check reports (kinds_positions.txt), the rest with
# lsp_neovim_expected.txt. Neovim keeps its state and logs in WORK.
#   cmake -D NVIM=... -D SERVER=... -D DATA=... -D SCRIPT_DIR=... -D WORK=...
#         -P run_neovim_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(output "${WORK}/received.txt")
set(ENV{CSSFILTER} "${SERVER}")
set(ENV{FIXTURES} "${DATA}")
set(ENV{OUTPUT} "${output}")
foreach(kind CONFIG DATA STATE CACHE)
  set(ENV{XDG_${kind}_HOME} "${WORK}/${kind}")
endforeach()
execute_process(
  COMMAND "${NVIM}" --headless --clean -n -i NONE
          -c "luafile ${SCRIPT_DIR}/lsp_neovim_test.lua"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE errors
  TIMEOUT 600)
if(NOT EXISTS "${output}")
  message(FATAL_ERROR "Neovim wrote nothing (status ${status}): ${out}${errors}")
endif()
file(READ "${output}" received)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Neovim ended with ${status}:\n${received}${errors}")
endif()

# Semicolons would cut the lines as CMake lists.
string(REPLACE ";" "," received "${received}")
string(REGEX MATCHALL "[^\n]+" lines "${received}")
file(READ "${DATA}/kinds_positions.txt" expected_positions)
foreach(encoding 8bit utf8 utf16)
  set(positions "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^kinds_${encoding}\\.css ([0-9]+:[0-9]+-[0-9]+:[0-9]+ [a-z-]+)$")
      string(APPEND positions "${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(NOT positions STREQUAL expected_positions)
    message(FATAL_ERROR "Neovim placed the findings of kinds_${encoding}.css "
                        "at\n${positions}instead of\n${expected_positions}")
  endif()
endforeach()

set(rest "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^kinds_[a-z0-9]+\\.css [0-9]")
    string(APPEND rest "${line}\n")
  endif()
endforeach()
file(READ "${SCRIPT_DIR}/lsp_neovim_expected.txt" expected)
string(REPLACE ";" "," expected "${expected}")
string(REPLACE "\r\n" "\n" expected "${expected}")
if(NOT rest STREQUAL expected)
  file(WRITE "${WORK}/rest.txt" "${rest}")
  message(FATAL_ERROR "Neovim received\n${rest}\ninstead of\n${expected}\n"
                      "(diff ${WORK}/rest.txt with lsp_neovim_expected.txt)")
endif()
message("lsp_neovim_test: Neovim received what was expected")
