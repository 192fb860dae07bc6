# Installing Morvalen (`cmake --install`): the program lives in
# <prefix>/lib/morvalen together with what it looks for beside itself — its
# help documents and its catalogues (locale/<lang>/LC_MESSAGES/morvalen.mo) —
# and <prefix>/bin/morvalen is a symbolic link to it; the program finds its
# folder through the link. The desktop entry, the icons and the AppStream
# metainfo go where desktops and software centres look for them.
include(GNUInstallDirs)

set(MORVALEN_PROGRAM_DIR lib/morvalen)

if(TARGET morvalen)
  install(TARGETS morvalen RUNTIME DESTINATION ${MORVALEN_PROGRAM_DIR})
  file(RELATIVE_PATH morvalen_link_target
       /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${MORVALEN_PROGRAM_DIR}/morvalen)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(REMOVE \"\${bin}/morvalen\")
    message(STATUS \"Installing: \${bin}/morvalen -> ${morvalen_link_target}\")
    file(CREATE_LINK \"${morvalen_link_target}\" \"\${bin}/morvalen\" SYMBOLIC)
  ")
endif()

file(GLOB morvalen_help CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/ReadMe_*.txt)
if(morvalen_help)
  install(FILES ${morvalen_help} DESTINATION ${MORVALEN_PROGRAM_DIR})
endif()
if(TARGET morvalen_catalogues)
  install(DIRECTORY ${MORVALEN_LOCALE_DIR}/ DESTINATION ${MORVALEN_PROGRAM_DIR}/locale
          FILES_MATCHING PATTERN "*.mo")
endif()

# A manual page for each program installed in bin.
install(FILES ${CMAKE_SOURCE_DIR}/data/man/morvalen.1
              ${CMAKE_SOURCE_DIR}/data/man/morvalen-set-language.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/morvalen.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/com.veltra.Morvalen.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/morvalen.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/hicolor/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The installed tree, checked in a temporary DESTDIR.
if(TARGET morvalen)
  set(morvalen_expect_program 1)
else()
  set(morvalen_expect_program 0)
endif()
add_test(NAME install_tree
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/check-install.sh ${CMAKE_COMMAND}
                 ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${morvalen_expect_program})
set_tests_properties(install_tree PROPERTIES LABELS integration TIMEOUT 300)

# The installed program, started by name from another folder on a private X
# server, finds its folder and catalogues through the bin link.
if(TARGET morvalen)
  add_test(NAME install_runs
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/e2e/xvfb-run.sh -s 1024x768
                   sh ${CMAKE_SOURCE_DIR}/tests/install/check-installed-run.sh ${CMAKE_COMMAND}
                   ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(install_runs PROPERTIES LABELS e2e TIMEOUT 300)
endif()
