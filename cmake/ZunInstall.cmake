# Install rules: the static framework library, its headers (each folder's
# *.h, keeping the folder names they are included by) and the CMake package
# zun-parties, which gives the imported target zun::framework and the helper
# zun_add_plugin_module.
include(CMakePackageConfigHelpers)

set(ZUN_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zun-parties)

install(TARGETS zun_framework zun_boundary EXPORT zun-partiesTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(folder ${ZUN_FOLDERS})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zun-parties
    FILES_MATCHING PATTERN "*.h")
endforeach()
install(EXPORT zun-partiesTargets NAMESPACE zun:: DESTINATION ${ZUN_PACKAGE_DIR})

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zun-partiesConfig.cmake.in
  ${CMAKE_BINARY_DIR}/zun-partiesConfig.cmake INSTALL_DESTINATION ${ZUN_PACKAGE_DIR})
install(FILES ${CMAKE_BINARY_DIR}/zun-partiesConfig.cmake ${CMAKE_SOURCE_DIR}/cmake/ZunPluginModule.cmake
  DESTINATION ${ZUN_PACKAGE_DIR})
