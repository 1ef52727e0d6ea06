# Checks every #include "..." below the trees in SOURCE_DIR (one folder or a
# list) against the layer graph in GRAPH: lines "folder:used,used,...". The
# layers are the folders at the top of each tree, and their names are unique
# across the trees. A file in folder F may include "css_filter.h", and
# "G/..." when G is F or a folder F uses, directly or through others. Fails
# with one line per include that breaks the rule.
#   cmake -D GRAPH=file -D "SOURCE_DIR=dir[;dir...]" -P CheckLayers.cmake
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

set(faults "")
set(seen_folders "")
foreach(tree IN LISTS SOURCE_DIR)
  file(GLOB_RECURSE files RELATIVE "${tree}"
       "${tree}/*.h" "${tree}/*.cc" "${tree}/*.def")
  list(SORT files)
  set(tree_folders "")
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
    if(folder IN_LIST seen_folders)
      list(APPEND faults "${file}: folder ${folder}/ is in two trees")
      continue()
    endif()
    list(APPEND tree_folders "${folder}")
    file(STRINGS "${tree}/${file}" includes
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
  list(APPEND seen_folders ${tree_folders})
endforeach()

if(faults)
  string(JOIN "\n  " report ${faults})
  message(FATAL_ERROR "Includes against the layer graph:\n  ${report}")
endif()
