# Run at install time, so the desktop entry names the program where it is
# really installed (CPack installs with its own prefix).
set(TESSARINE_EXEC "\"${CMAKE_INSTALL_PREFIX}/${TESS_BINDIR}/tessarine\"")
configure_file("${TESS_DESKTOP_IN}" "${TESS_DESKTOP_OUT}" @ONLY)
file(INSTALL "${TESS_DESKTOP_OUT}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${TESS_DATADIR}/applications")

# A direct install into a live system refreshes the MIME database; packages
# leave that to the package manager's triggers.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(TESS_UPDATE_MIME update-mime-database)
  if(TESS_UPDATE_MIME)
    execute_process(COMMAND "${TESS_UPDATE_MIME}" "${CMAKE_INSTALL_PREFIX}/${TESS_DATADIR}/mime"
                    OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
