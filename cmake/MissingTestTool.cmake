# Stands in for a test in Node where Node was not found: a skip, or a
# failure in CI, which must run it. -D TEST=<name> names the test
# (preview_browser_test when not given).
if(NOT DEFINED TEST)
  set(TEST preview_browser_test)
endif()
if(DEFINED ENV{CI})
  message(FATAL_ERROR "${TEST}: Node is missing")
endif()
message("${TEST}: skipped (no Node)")
