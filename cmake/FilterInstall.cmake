# What `cmake --install` lays out and what CPack packs: the library and the
# harness, the C header, a CMake package (cssfilter::cssfilter), a
# pkg-config file and the documents. Every path is relative to the prefix, so
# an unpacked package works wherever it lands. The folders are
# GNUInstallDirs' (bin, lib, include, share/doc/cssfilter by default), so a
# distribution's build can name its own, such as a multiarch library folder.
include(CMakePackageConfigHelpers)

set(filter_config_dir "${CMAKE_INSTALL_LIBDIR}/cmake/cssfilter")
set(filter_doc_dir "${CMAKE_INSTALL_DOCDIR}")

set_target_properties(filter PROPERTIES EXPORT_NAME cssfilter)
# Windows: the DLL beside cssfilter.exe in bin/, its import libraries in lib/
# (libcssfilter.dll.a for mingw-w64, cssfilter.lib for Microsoft's linker).
# Linux: libcssfilter.so.MAJOR and its links in lib/.
install(TARGETS filter EXPORT cssfilterTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(TARGETS cssfilter RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# Stripped, each binary has its debug file beside it.
if(FILTER_SPLIT_DEBUG_INFO)
  if(WIN32)
    set(filter_library_folder "${CMAKE_INSTALL_BINDIR}")
  else()
    set(filter_library_folder "${CMAKE_INSTALL_LIBDIR}")
  endif()
  install(FILES "$<TARGET_FILE:filter>.debug"
          DESTINATION "${filter_library_folder}")
  install(FILES "$<TARGET_FILE:cssfilter>.debug"
          DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
install(FILES include/css_filter.h DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
if(WIN32)
  install(FILES src/filter/exports.def RENAME cssfilter.def
          DESTINATION "${CMAKE_INSTALL_LIBDIR}")
  install(FILES "${FILTER_MSVC_IMPORT_LIBRARY}"
          DESTINATION "${CMAKE_INSTALL_LIBDIR}")
endif()

install(EXPORT cssfilterTargets
  NAMESPACE cssfilter::
  DESTINATION "${filter_config_dir}")
configure_package_config_file(cmake/cssfilterConfig.cmake.in
  "${PROJECT_BINARY_DIR}/cssfilterConfig.cmake"
  INSTALL_DESTINATION "${filter_config_dir}")
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/cssfilterConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/cssfilterConfig.cmake"
  "${PROJECT_BINARY_DIR}/cssfilterConfigVersion.cmake"
  DESTINATION "${filter_config_dir}")

# The pkg-config file finds the prefix from its own folder.
set(filter_pkgconfig_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH filter_pkgconfig_prefix "/${filter_pkgconfig_dir}" "/")
string(REGEX REPLACE "/$" "" filter_pkgconfig_prefix
       "${filter_pkgconfig_prefix}")
configure_file(cmake/cssfilter.pc.in "${PROJECT_BINARY_DIR}/cssfilter.pc"
  @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/cssfilter.pc"
        DESTINATION "${filter_pkgconfig_dir}")

install(FILES LICENSE README.md docs/reference.md examples/sample.css
  DESTINATION "${filter_doc_dir}")

# Packages: cssfilter-VERSION-windows-x86_64.zip from the cross build,
# cssfilter-VERSION-linux-ARCH.tar.gz from a Linux build. The Debian
# packages are built from debian/ (scripts/package.sh).
set(CPACK_PACKAGE_NAME cssfilter)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "CSS style sheet filter: moves a host's styles to and from CSS")
set(FILTER_PACKAGE_MAINTAINER "The cssfilter authors <cssfilter@example.org>"
    CACHE STRING "Who the packages name as their maintainer")
set(CPACK_PACKAGE_CONTACT "${FILTER_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}"
       filter_package_system)
set(CPACK_SYSTEM_NAME "${filter_package_system}")
set(CPACK_PACKAGE_FILE_NAME
    "cssfilter-${PROJECT_VERSION}-${filter_package_system}")
# A split build is stripped already, keeping the debug links.
if(FILTER_SPLIT_DEBUG_INFO)
  set(CPACK_STRIP_FILES OFF)
else()
  set(CPACK_STRIP_FILES ON)
endif()
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
