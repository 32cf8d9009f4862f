# Gives a Windows executable the program's icon, its manifest (long paths,
# UTF-8 for narrow-character calls) and version information.
function(orvane_windows_resources target description)
  set(ORVANE_EXE ${target})
  set(ORVANE_EXE_DESCRIPTION "${description}")
  set(ORVANE_ICON ${CMAKE_SOURCE_DIR}/resources/icon.ico)
  set(ORVANE_MANIFEST ${CMAKE_SOURCE_DIR}/resources/windows/orvane.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/resources/windows/orvane.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ORVANE_MANIFEST} ${ORVANE_ICON})
endfunction()
