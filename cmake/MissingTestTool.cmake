# Stands in for a test whose client program was not found: a skip, or a
# failure in CI, which must run it. -D TEST=<name> names the test
# (preview_browser_test when not given), -D TOOL=<program> the program (Node
# when not given).
if(NOT DEFINED TEST)
  set(TEST preview_browser_test)
endif()
if(NOT DEFINED TOOL)
  set(TOOL Node)
endif()
if(DEFINED ENV{CI})
  message(FATAL_ERROR "${TEST}: ${TOOL} is missing")
endif()
message("${TEST}: skipped (no ${TOOL})")
