# Fails the script when the native and the Windows build wrote different
# bytes to the output named output in work.
function(expect_same_bytes work output)
  file(READ "${work}/native_${output}" native HEX)
  file(READ "${work}/windows_${output}" windows HEX)
  if(NOT native STREQUAL windows)
    message(FATAL_ERROR "native_${output} and windows_${output} in ${work} "
                        "differ")
  endif()
endfunction()
