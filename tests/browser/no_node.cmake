# Stands in for the browser test where Node was not found: a skip, or a
# failure in CI, which must run it.
if(DEFINED ENV{CI})
  message(FATAL_ERROR "preview_browser_test: Node is missing")
endif()
message("preview_browser_test: skipped (no Node)")
