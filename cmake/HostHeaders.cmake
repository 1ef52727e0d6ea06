# Header-only packages installed on the build machine (Debian puts them in
# /usr/include). The programs reach them through a folder that holds one
# symlink per package folder, so that a cross build sees those headers and
# none of the build machine's others.
set(FILTER_HOST_HEADERS_DIR "${CMAKE_BINARY_DIR}/host_headers")
add_library(host_headers INTERFACE)
target_include_directories(host_headers SYSTEM INTERFACE
  "${FILTER_HOST_HEADERS_DIR}")

# filter_add_host_headers(<folder> <header>): links <folder>, found on the
# build machine by its <header>, into the folder of host_headers.
function(filter_add_host_headers folder header)
  string(MAKE_C_IDENTIFIER "FILTER_${folder}_INCLUDE_DIR" variable)
  find_path(${variable} "${folder}/${header}" NO_CMAKE_FIND_ROOT_PATH
            DOC "Folder that holds ${folder}/${header}")
  if(NOT ${variable})
    message(FATAL_ERROR "${folder}/${header} not found; run "
                        "scripts/install-deps.sh")
  endif()
  file(MAKE_DIRECTORY "${FILTER_HOST_HEADERS_DIR}")
  file(CREATE_LINK "${${variable}}/${folder}"
       "${FILTER_HOST_HEADERS_DIR}/${folder}" SYMBOLIC)
endfunction()
