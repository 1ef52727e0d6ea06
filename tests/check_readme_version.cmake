# Checks that every version the README names (after "version ", in package
# names and in the SONAME) is the project's. Run with -D README=<file>
# -D VERSION=<x.y.z>.
cmake_minimum_required(VERSION 3.20)

file(READ "${README}" text)
string(REGEX MATCH "^[0-9]+" major "${VERSION}")
string(REGEX MATCHALL
       "(version |cssfilter-|cssfilter_)[0-9]+\\.[0-9]+\\.[0-9]+|libcssfilter\\.so\\.[0-9]+"
       mentions "${text}")
set(failures "")
foreach(mention IN LISTS mentions)
  if(mention MATCHES "^libcssfilter")
    set(expected "libcssfilter.so.${major}")
  else()
    string(REGEX REPLACE "[0-9.]+$" "${VERSION}" expected "${mention}")
  endif()
  if(NOT mention STREQUAL expected)
    list(APPEND failures "'${mention}' where '${expected}' belongs")
  endif()
endforeach()
if(NOT text MATCHES "version ${VERSION}")
  list(APPEND failures "no 'version ${VERSION}'")
endif()
if(failures)
  string(REPLACE ";" "\n  " report "${failures}")
  message(FATAL_ERROR "${README}:\n  ${report}")
endif()
