# The folders of src/ and tools/ as layers: one static library per folder,
# each naming the folders below it that it uses. The build checks every
# #include "..." of both trees against that graph, so an include that points
# up fails the build. Folders of tools/ may use folders of src/, never the
# other way round.

# filter_declare_layer(FOLDER TARGET NAME [USES FOLDER...]): records FOLDER
# and its library NAME in the graph without making the target (for a folder
# whose CMakeLists makes its own).
function(filter_declare_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "TARGET" "USES")
  string(JOIN "," uses ${layer_USES})
  set_property(GLOBAL APPEND PROPERTY FILTER_LAYER_GRAPH "${folder}:${uses}")
  set_property(GLOBAL PROPERTY FILTER_LAYER_TARGET_${folder} ${layer_TARGET})
endfunction()

# filter_add_layer(FOLDER TARGET NAME SOURCES FILE... [USES FOLDER...]): the
# static library NAME of the folder, linked to the libraries of the folders
# it uses. Like the shared library, it shows no symbol of its own. Its
# headers are included by folder from the tree it lies in ("css/reader.h",
# "host/host_file.h").
function(filter_add_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "TARGET" "SOURCES;USES")
  set(target ${layer_TARGET})
  add_library(${target} STATIC ${layer_SOURCES})
  get_filename_component(tree "${CMAKE_CURRENT_SOURCE_DIR}" DIRECTORY)
  target_include_directories(${target} PUBLIC
    "${PROJECT_SOURCE_DIR}/include" "${PROJECT_SOURCE_DIR}/src" "${tree}")
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  filter_set_warnings(${target})
  foreach(used IN LISTS layer_USES)
    get_property(used_target GLOBAL PROPERTY FILTER_LAYER_TARGET_${used})
    if(NOT used_target)
      message(FATAL_ERROR "layer ${folder} uses ${used}, which comes later")
    endif()
    target_link_libraries(${target} PUBLIC ${used_target})
  endforeach()
  filter_declare_layer(${folder} TARGET ${target} USES ${layer_USES})
  # FILTER_LAYER_TARGETS are the core's, which the fuzz targets rebuild;
  # the tools' libraries are kept apart.
  if(tree STREQUAL "${PROJECT_SOURCE_DIR}/src")
    set_property(GLOBAL APPEND PROPERTY FILTER_LAYER_TARGETS ${target})
  else()
    set_property(GLOBAL APPEND PROPERTY FILTER_TOOL_LAYER_TARGETS ${target})
  endif()
endfunction()

# filter_check_layers(): the build step that checks the includes of src/
# and tools/ against the graph declared so far; every layer waits for it.
function(filter_check_layers)
  get_property(graph GLOBAL PROPERTY FILTER_LAYER_GRAPH)
  set(graph_file "${CMAKE_BINARY_DIR}/layer_graph.txt")
  string(JOIN "\n" graph_text ${graph})
  file(CONFIGURE OUTPUT "${graph_file}" CONTENT "${graph_text}\n")
  file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/src/*.h" "${PROJECT_SOURCE_DIR}/src/*.cc"
       "${PROJECT_SOURCE_DIR}/src/*.def"
       "${PROJECT_SOURCE_DIR}/tools/*.h" "${PROJECT_SOURCE_DIR}/tools/*.cc")
  set(stamp "${CMAKE_BINARY_DIR}/layer_check.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -D "GRAPH=${graph_file}"
            -D "SOURCE_DIR=${PROJECT_SOURCE_DIR}/src$<SEMICOLON>${PROJECT_SOURCE_DIR}/tools"
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${layer_files} "${graph_file}"
            "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake"
    COMMENT "Checking the includes of src/ and tools/ against the layer graph"
    VERBATIM)
  add_custom_target(filter_layer_check DEPENDS "${stamp}")
  get_property(core_targets GLOBAL PROPERTY FILTER_LAYER_TARGETS)
  get_property(tool_targets GLOBAL PROPERTY FILTER_TOOL_LAYER_TARGETS)
  foreach(target IN LISTS core_targets tool_targets)
    add_dependencies(${target} filter_layer_check)
  endforeach()
endfunction()
