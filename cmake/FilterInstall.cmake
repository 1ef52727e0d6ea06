# What `cmake --install` lays out and what CPack packs: the library and the
# harness, the C header, a CMake package (cssfilter::cssfilter), a
# pkg-config file and the documents. Every path is relative to the prefix, so
# an unpacked package works wherever it lands.
include(CMakePackageConfigHelpers)

set(filter_config_dir "lib/cmake/cssfilter")
set(filter_doc_dir "share/doc/cssfilter")

set_target_properties(filter PROPERTIES EXPORT_NAME cssfilter)
# Windows: the DLL beside cssfilter.exe in bin/, its import libraries in lib/
# (libcssfilter.dll.a for mingw-w64, cssfilter.lib for Microsoft's linker).
# Linux: libcssfilter.so.MAJOR and its links in lib/.
install(TARGETS filter EXPORT cssfilterTargets
  RUNTIME DESTINATION bin
  LIBRARY DESTINATION lib
  ARCHIVE DESTINATION lib)
install(TARGETS cssfilter RUNTIME DESTINATION bin)
install(FILES include/css_filter.h DESTINATION include)
if(WIN32)
  install(FILES src/filter/exports.def RENAME cssfilter.def DESTINATION lib)
  install(FILES "${FILTER_MSVC_IMPORT_LIBRARY}" DESTINATION lib)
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

configure_file(cmake/cssfilter.pc.in "${PROJECT_BINARY_DIR}/cssfilter.pc"
  @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/cssfilter.pc" DESTINATION lib/pkgconfig)

install(FILES LICENSE README.md docs/reference.md examples/sample.css
  DESTINATION "${filter_doc_dir}")

# Packages: cssfilter-VERSION-windows-x86_64.zip from the cross build;
# cssfilter-VERSION-linux-ARCH.tar.gz and cssfilter_VERSION_DEBARCH.deb from
# a Linux build.
set(CPACK_PACKAGE_NAME cssfilter)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "CSS style sheet filter: moves a host's styles to and from CSS")
set(CPACK_PACKAGE_CONTACT "cssfilter developers <cssfilter@localhost>")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}"
       filter_package_system)
set(CPACK_SYSTEM_NAME "${filter_package_system}")
set(CPACK_PACKAGE_FILE_NAME
    "cssfilter-${PROJECT_VERSION}-${filter_package_system}")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
