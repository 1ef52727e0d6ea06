# The host style record helpers, a library of their own so that the export
# benchmark can build its tables with them, with or without the tests.
include_guard(GLOBAL)
add_library(export_records STATIC "${CMAKE_CURRENT_LIST_DIR}/export_records.cc")
target_link_libraries(export_records PUBLIC filter_core)
target_include_directories(export_records PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
filter_set_warnings(export_records)
