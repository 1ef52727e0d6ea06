# filter_run_under_node(<target>): links a program of the WebAssembly build
# to run under Node, on the machine's file system, as one file: Node cannot
# fetch a module file by its path. The memory grows with the style sheet.
function(filter_run_under_node target)
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1
                      -sSINGLE_FILE=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
endfunction()
