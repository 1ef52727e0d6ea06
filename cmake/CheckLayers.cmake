# Checks every #include "..." below SOURCE_DIR against the layer graph in
# GRAPH: lines "folder:used,used,...". A file in folder F may include
# "css_filter.h", and "G/..." when G is F or a folder F uses, directly or
# through others. Fails with one line per include that breaks the rule.
#   cmake -D GRAPH=file -D SOURCE_DIR=dir -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.20)

file(STRINGS "${GRAPH}" graph_lines)
set(layers "")
foreach(line IN LISTS graph_lines)
  if(NOT line MATCHES "^([^:]+):(.*)$")
    continue()
  endif()
  set(folder "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" uses "${CMAKE_MATCH_2}")
  list(APPEND layers "${folder}")
  set(uses_${folder} ${uses})
endforeach()

# The folders each layer may reach: its own and all it uses, transitively.
foreach(folder IN LISTS layers)
  set(reach ${folder})
  set(pending ${uses_${folder}})
  while(pending)
    list(POP_FRONT pending next)
    if(next IN_LIST reach)
      continue()
    endif()
    list(APPEND reach ${next})
    list(APPEND pending ${uses_${next}})
  endwhile()
  set(reach_${folder} ${reach})
endforeach()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cc" "${SOURCE_DIR}/*.def")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(file STREQUAL folder)
    list(APPEND faults "${file}: lies outside every layer folder")
    continue()
  endif()
  if(NOT folder IN_LIST layers)
    list(APPEND faults "${file}: folder ${folder}/ is no declared layer")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1"
           included "${line}")
    if(included STREQUAL "css_filter.h")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" target_folder "${included}")
    if(included STREQUAL target_folder)
      list(APPEND faults
           "${file}: includes \"${included}\" without its folder")
    elseif(NOT target_folder IN_LIST reach_${folder})
      string(JOIN ", " allowed ${reach_${folder}})
      list(APPEND faults
           "${file}: includes \"${included}\", but ${folder}/ reaches only ${allowed}")
    endif()
  endforeach()
endforeach()

if(faults)
  string(JOIN "\n  " report ${faults})
  message(FATAL_ERROR "Includes against the layer graph:\n  ${report}")
endif()
