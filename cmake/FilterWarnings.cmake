# Warning and sanitizer settings, applied per target.
if(FILTER_SANITIZE AND WIN32)
  message(FATAL_ERROR "FILTER_SANITIZE is for native builds only")
endif()

function(filter_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(FILTER_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(FILTER_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=${FILTER_SANITIZE}
                           -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PUBLIC -fsanitize=${FILTER_SANITIZE})
  endif()
endfunction()
