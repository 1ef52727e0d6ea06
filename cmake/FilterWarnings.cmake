# Warning, sanitizer and debug information settings, applied per target.
if(FILTER_SANITIZE AND WIN32)
  message(FATAL_ERROR "FILTER_SANITIZE is for native builds only")
endif()

function(filter_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # When optimising, GCC 12 reports overlaps and overflows inside inlined
  # std::string and std::vector code that cannot happen (its bugs 105329
  # and 106199, among others), so those three checks are off there. The
  # sanitizer runs and clang's builds check the real thing.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
     CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict
                           -Wno-stringop-overflow -Wno-array-bounds)
  endif()
  if(FILTER_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # Debug information changes no code; FilterDebugInfo moves it out of
  # the shipped binaries.
  # The debug files name the sources relative to the source tree.
  if(FILTER_SPLIT_DEBUG_INFO)
    target_compile_options(${target} PRIVATE -g
      "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")
  endif()
  # The standard library's own checks (an index past the end of a view, a
  # string or a vector aborts) in the Debug, sanitizer and fuzz trees; what
  # ships is built without them.
  if(FILTER_SANITIZE OR FILTER_BUILD_FUZZERS)
    target_compile_definitions(${target} PUBLIC _GLIBCXX_ASSERTIONS)
  else()
    target_compile_definitions(${target} PUBLIC
                               $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
  endif()
  # A native Debug tree without sanitizers still stops at an index past the
  # end of an array whose size the compiler knows (a loop bound off by one
  # over a record's fixed fields) and at a shift by more than its operand's
  # bits: the checks trap, so they need no runtime.
  if(NOT FILTER_SANITIZE AND NOT FILTER_BUILD_FUZZERS AND NOT WIN32 AND
     NOT EMSCRIPTEN)
    target_compile_options(${target} PUBLIC
      "$<$<CONFIG:Debug>:-fsanitize=bounds,shift;-fsanitize-undefined-trap-on-error>")
  endif()
  if(FILTER_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=${FILTER_SANITIZE}
                           -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PUBLIC -fsanitize=${FILTER_SANITIZE})
  endif()
endfunction()
