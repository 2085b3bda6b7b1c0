# Installation into /usr and the Debian package: "cpack -G DEB" in the build folder, after the build.
include(GNUInstallDirs)

# Installing (and so packaging) copies what the build made; it never starts a build of its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(talvex_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(talvex_pkg_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${talvex_pkg_out})

set(talvex_programs talvex-frame talvex-sim talvex-agent)
if(TALVEX_BUILD_GUI)
  list(APPEND talvex_programs talvex-client)
endif()
install(TARGETS ${talvex_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TALVEX_BUILD_GUI)
  # The router page's browser, which the client loads from ../lib/talvex when it is first needed.
  install(TARGETS talvex_webbrowser LIBRARY DESTINATION lib/talvex)
endif()

# Man pages from each program's --help (the client needs no display for it).
set(talvex_man_talvex-frame "frame analyser for booster frames and the parameter catalog")
set(talvex_man_talvex-sim "management server with virtual boosters")
set(talvex_man_talvex-agent "booster fleet as metrics for monitoring servers, with alert webhooks")
set(talvex_man_talvex-client "desktop client for cellular signal boosters")
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
set(talvex_generated)
if(HELP2MAN)
  foreach(program IN LISTS talvex_programs)
    set(page ${talvex_pkg_out}/${program}.1)
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen timeout 60 ${HELP2MAN} --no-info
              --version-string=${PROJECT_VERSION} "--name=${talvex_man_${program}}"
              --output=${page} $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9nf ${page}
      DEPENDS ${program}
      COMMENT "Man page of ${program}"
      VERBATIM)
    list(APPEND talvex_generated ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(STATUS "help2man not found: the package gets no man pages")
endif()

add_custom_command(
  OUTPUT ${talvex_pkg_out}/changelog.gz
  COMMAND ${GZIP} -9nc ${talvex_pkg}/changelog > ${talvex_pkg_out}/changelog.gz
  DEPENDS ${talvex_pkg}/changelog
  VERBATIM)
list(APPEND talvex_generated ${talvex_pkg_out}/changelog.gz)
add_custom_target(talvex_package_files ALL DEPENDS ${talvex_generated})

set(talvex_doc ${CMAKE_INSTALL_DATADIR}/doc/talvex)
install(FILES ${talvex_pkg}/copyright ${talvex_pkg_out}/changelog.gz DESTINATION ${talvex_doc})
install(FILES ${talvex_pkg}/completions/talvex-frame ${talvex_pkg}/completions/talvex-sim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# talvex-agent as a service, with the settings example and the monitoring server's parts.
install(FILES ${talvex_pkg}/systemd/talvex-agent.service DESTINATION lib/systemd/system)
install(FILES ${talvex_pkg}/systemd/agent.ini ${talvex_pkg}/prometheus/talvex-agent.yml
              ${talvex_pkg}/prometheus/talvex-rules.yml ${talvex_pkg}/grafana/talvex-fleet.json
        DESTINATION ${talvex_doc}/examples)

if(TALVEX_BUILD_GUI)
  install(FILES ${talvex_pkg}/org.talvex.Client.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${talvex_pkg}/org.talvex.Client.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${talvex_pkg}/icons/talvex-client.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${talvex_pkg}/icons/talvex-client-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME talvex-client.png)
  endforeach()
endif()

# The capture-tool plugin, in the folder the tool loads Lua plugins from.
if(TARGET talvex_dissector)
  install(FILES ${talvex_dissector_lua}
          DESTINATION lib/${CMAKE_LIBRARY_ARCHITECTURE}/wireshark/plugins)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Talvex developers <dev@talvex.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monitoring and configuration client for cellular signal boosters")
set(CPACK_PACKAGE_DESCRIPTION
    "talvex-client shows the boosters of an account with their on-line and alarm
states and reads and sets their parameters, through a management server or a
serial port. talvex-frame analyses booster frames and imports and exports the
parameter catalog; talvex-sim is a management server with virtual boosters.
talvex-agent serves the fleet as metrics for monitoring servers and posts its
events to webhooks, as a systemd service.
A dissector for the capture tool decodes the server protocol and the frames.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://talvex.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tshark | wireshark")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
