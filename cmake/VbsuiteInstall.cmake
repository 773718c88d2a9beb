# Installing the suite like a desktop program, and its Debian package (cpack -G DEB).
#
#   PREFIX/bin/                    the seven programs
#   PREFIX/lib/vbsuite/            the windows libraries, pendrel10.so, the helper programs
#   PREFIX/share/vbsuite/          pendrel10.dat, the help files, samples/Sample/
#   PREFIX/share/applications/, mime/packages/, icons/hicolor/, metainfo/, man/man1/, doc/vbsuite/
#
# Every program finds its files relative to its own folder (platform/core/paths.h), so the tree
# works from any prefix and after a move; installed files carry no path of the build tree.
include(GNUInstallDirs)
set(VBSUITE_INSTALL_LIBDIR lib/vbsuite)
set(VBSUITE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/vbsuite)
set(VBSUITE_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

# name|target|what the man page's NAME line says of it
set(VBSUITE_PROGRAMS
  "vbide|vbide|development environment for Visual Basic 4 projects, host of the suite's add-ins"
  "vbregsvr|vbregsvr|register add-ins with the host, as their installer would"
  "scriv1|scriv1|library of code fragments, an add-in of vbide"
  "sorrelbin|sorrelbin|code snippet librarian working through the clipboard"
  "pendrel10|pendrel10_cli|wizards of the pendrel10 add-in from the command line"
  "tallowick32|tallowick32|framed comment blocks, an add-in of vbide"
  "fern32|fern32|procedure browser for Basic source files, an add-in of vbide")

set(programs "")
set(names "")
foreach(row IN LISTS VBSUITE_PROGRAMS)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 1 target)
  if(TARGET ${target})
    list(APPEND programs ${target})
    list(GET fields 0 name)
    list(APPEND names ${name})
  endif()
endforeach()

get_property(windows_libraries GLOBAL PROPERTY VBSUITE_WINDOWS_LIBRARIES)
set(libraries ${windows_libraries})
foreach(target pendrel10 vbsuite-access-reader)
  if(TARGET ${target})
    list(APPEND libraries ${target})
  endif()
endforeach()
# The libraries they need are the system's: no search path of their own (the project's setup
# would give them $ORIGIN/../lib).
set_target_properties(${programs} ${libraries} PROPERTIES INSTALL_RPATH "")
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${libraries}
  RUNTIME DESTINATION ${VBSUITE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${VBSUITE_INSTALL_LIBDIR})

# Read-only data, built or copied into the build's bin/ beside the programs.
if(TARGET pendrel10)
  install(FILES ${PROJECT_BINARY_DIR}/bin/pendrel10.dat ${PROJECT_BINARY_DIR}/bin/pendrel10.hlp
    DESTINATION ${VBSUITE_INSTALL_DATADIR})
endif()
if(TARGET vbide)
  install(FILES ${PROJECT_BINARY_DIR}/bin/vbide.hlp DESTINATION ${VBSUITE_INSTALL_DATADIR})
endif()
if(TARGET scriv1)
  install(FILES ${PROJECT_BINARY_DIR}/bin/SCRIV1.HLP DESTINATION ${VBSUITE_INSTALL_DATADIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/Sample DESTINATION ${VBSUITE_INSTALL_DATADIR}/samples)
# The build tree's programs find the sample where the installed ones do, relative to themselves.
add_custom_target(vbsuite_sample ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/samples/Sample
          ${PROJECT_BINARY_DIR}/bin/samples/Sample)

# ---- Desktop integration ---------------------------------------------------------------------
install(FILES ${VBSUITE_PACKAGING}/vbide.desktop ${VBSUITE_PACKAGING}/sorrelbin.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VBSUITE_PACKAGING}/vbsuite.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${VBSUITE_PACKAGING}/vbide.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(icon vbide sorrelbin)
  install(FILES ${VBSUITE_PACKAGING}/icons/${icon}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()

# ---- Man pages, from each program's --help (one source of truth) ------------------------------
find_program(VBSUITE_HELP2MAN help2man)
find_program(VBSUITE_GZIP gzip)
set(man_dir ${PROJECT_BINARY_DIR}/man)
if(VBSUITE_HELP2MAN AND VBSUITE_GZIP)
  set(pages "")
  foreach(row IN LISTS VBSUITE_PROGRAMS)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 target)
    list(GET fields 2 summary)
    if(NOT TARGET ${target})
      continue()
    endif()
    # SEE ALSO names the other programs of the suite.
    set(others ${names})
    list(REMOVE_ITEM others ${name})
    set(refs "")
    foreach(other IN LISTS others)
      list(APPEND refs ".BR ${other} (1)")
    endforeach()
    list(JOIN refs ",\n" refs)
    # Written only when it changes, so that a new configure does not rewrite every page.
    file(CONFIGURE OUTPUT ${man_dir}/${name}.see-also CONTENT "[SEE ALSO]\n${refs}\n")
    add_custom_command(OUTPUT ${man_dir}/${name}.1.gz
      # --help runs in a home of its own: the build never touches the user's.
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}/home
      COMMAND ${CMAKE_COMMAND} -E env VBSUITE_HOME=${man_dir}/home QT_QPA_PLATFORM=offscreen
              ${VBSUITE_HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
              --name=${summary} --include=${man_dir}/${name}.see-also
              --output=${man_dir}/${name}.1 $<TARGET_FILE:${target}>
      COMMAND ${VBSUITE_GZIP} -n -9 -f ${man_dir}/${name}.1
      DEPENDS ${target} ${man_dir}/${name}.see-also
      COMMENT "Writing the man page of ${name}"
      VERBATIM)
    list(APPEND pages ${man_dir}/${name}.1.gz)
  endforeach()
  add_custom_target(vbsuite_man ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man or gzip not found: no man pages (tools/deps.sh installs help2man)")
endif()

# ---- Debian documentation: copyright, and the changelog compressed as Debian expects ----------
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vbsuite)
install(FILES ${VBSUITE_PACKAGING}/debian/copyright DESTINATION ${doc_dir})
if(VBSUITE_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${VBSUITE_GZIP} -n -9 -c ${VBSUITE_PACKAGING}/debian/changelog
            > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DEPENDS ${VBSUITE_PACKAGING}/debian/changelog
    VERBATIM)
  add_custom_target(vbsuite_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${doc_dir})
endif()

# ---- The Debian package ------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vbsuite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "vbsuite maintainers")
set(CPACK_PACKAGE_CONTACT "vbsuite maintainers <maintainers@vbsuite.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "productivity tools for Visual Basic 4 projects, with their host")
set(CPACK_PACKAGE_DESCRIPTION
  "Five source-code tools for programmers who maintain Visual Basic 4 projects\n(.vbp, .frm, .bas, .cls) and vbide, a development environment that hosts them\nas add-ins: a fragment library, a snippet librarian, wizards, framed comment\nblocks and a procedure browser. Each tool also has a command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

if(VBSUITE_BUILD_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/install ${PROJECT_BINARY_DIR}/tests/install)
endif()
