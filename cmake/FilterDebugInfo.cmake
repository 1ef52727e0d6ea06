# Split debug information for what ships: with FILTER_SPLIT_DEBUG_INFO, the
# library and the harness are built with debug information, which then
# moves into FILE.debug beside each binary; the binary is stripped and keeps
# a debug link to that file and its build id, so gdb finds the symbols of a
# crash address from the shipped binary alone.
option(FILTER_SPLIT_DEBUG_INFO
       "Strip the library and the harness, keeping FILE.debug beside them" OFF)

if(FILTER_SPLIT_DEBUG_INFO AND NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "FILTER_SPLIT_DEBUG_INFO needs objcopy")
endif()

# filter_split_debug_info(TARGET): after each link, splits TARGET into the
# stripped TARGET_FILE and TARGET_FILE.debug. Call it where TARGET is made.
function(filter_split_debug_info target)
  if(NOT FILTER_SPLIT_DEBUG_INFO)
    return()
  endif()
  if(WIN32)
    # ELF linkers write a build id by default; the PE one on request.
    target_link_options(${target} PRIVATE "LINKER:--build-id")
  endif()
  # The debug link holds the file name alone, found beside the binary.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE_NAME:${target}>"
            "$<TARGET_FILE_NAME:${target}>.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-debug --strip-unneeded
            "$<TARGET_FILE_NAME:${target}>"
    COMMAND "${CMAKE_OBJCOPY}"
            "--add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug"
            "$<TARGET_FILE_NAME:${target}>"
    WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>"
    VERBATIM)
endfunction()
