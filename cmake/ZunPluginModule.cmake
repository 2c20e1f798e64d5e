# zun_add_plugin_module(<target> SHORT_NAME <short name> SOURCES <file>...)
#
# A plugin module built on the framework: <target>.so (no "lib" prefix) that
# links zun::framework and exports only its entry, load_<short name> with
# every "-" written as "_" (<target>.dll on Windows). The module's source
# defines that entry with ZUN_EXPORT and ZUN_CALL and hands it to
# zun::LoadPluginModule.
function(zun_add_plugin_module target)
  cmake_parse_arguments(ARG "" "SHORT_NAME" "SOURCES" ${ARGN})
  if(NOT ARG_SHORT_NAME)
    message(FATAL_ERROR "zun_add_plugin_module(${target}): SHORT_NAME is required")
  endif()
  string(REPLACE "-" "_" entry "load_${ARG_SHORT_NAME}")
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  file(CONFIGURE OUTPUT ${exports} CONTENT "{\n  global:\n    ${entry};\n  local:\n    *;\n};\n")
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${exports})
  target_link_libraries(${target} PRIVATE zun::framework)
  if(WIN32)
    # <target>.dll beside the programs; only the entry marked ZUN_EXPORT
    # (__declspec(dllexport)) is exported.
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    target_link_options(${target} PRIVATE -Wl,--exclude-all-symbols)
  else()
    target_link_options(${target} PRIVATE -Wl,--version-script=${exports} -Wl,-Bsymbolic)
  endif()
endfunction()
