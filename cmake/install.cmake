# The install tree, and the .deb and .tar.gz that CPack makes from it:
#   bin/                      envface, litface, depthface, facecap
#   share/applications/       a desktop entry per program, starting it fullscreen
#   share/icons/hicolor/      each program's icon at 48, 128 and 256 pixels
#   share/man/man6, man1/     the programs' manual pages and facecap's
#   share/xscreensaver/config/ each program's settings as an XScreenSaver hack
#   libexec/xscreensaver/     a link to each program, where XScreenSaver looks for hacks
#   share/metainfo/           the AppStream description of the package
#   share/mask13/dos/         the DOS executables, DOSBox settings and how to run them
#   share/doc/mask13/         README.md, FIDELITY.md, copyright, changelog.gz, and docs/: the manual

include_guard(GLOBAL)
include(GNUInstallDirs)

# The project has no address of its own yet: the AppStream ID and the
# screenshots' address are placeholders under example.org until it has one.
set(MASK13_APP_ID org.example.mask13)
set(MASK13_SCREENSHOT_BASE_URL "https://mask13.example.org/images" CACHE STRING
  "Where the AppStream screenshots (envface.png, litface.png, depthface.png) are published")
set(MASK13_MAINTAINER "the mask13 developers <maintainers@users.noreply.c-seed-38d161e9.example>")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(data ${PROJECT_SOURCE_DIR}/data)
set(generated ${PROJECT_BINARY_DIR}/data)
find_program(MASK13_GZIP gzip REQUIRED)

# mask13_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian wants its
# manual pages and changelogs: the best compression, no name or time stored.
function(mask13_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${MASK13_GZIP} -DSOURCE=${source} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
    COMMENT "Compressing ${output}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY MASK13_GZIPPED ${output})
endfunction()

# The release date for a Debian changelog: "Tue, 22 Dec 2026 00:00:00 +0000".
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${MASK13_RELEASE_DATE}")
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)  # Sakamoto's day-of-week table
math(EXPR index "${month} - 1")
list(GET month_offsets ${index} offset)
set(y ${year})
if(month LESS 3)
  math(EXPR y "${year} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekday_names ${weekday} weekday_name)
list(GET month_names ${index} month_name)
set(MASK13_RELEASE_DATE_RFC2822 "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000")

# The programs, with their desktop entries, icons and manual pages.
set(program_summary_envface "a face mask, environment\\-mapped, spinning over VGA clouds")
set(program_summary_litface "a face mask, Gouraud\\-lit, spinning over VGA clouds")
set(program_summary_depthface "a face mask, depth\\-cued, spinning over VGA clouds")
set(program_description_envface
  "The mask is covered with a 128\\(mu128 highlight texture, a bright radial spot over half the clouds' brightness. Each vertex's texture coordinates are the x and y of its turned vertex normal, so the texture acts as an environment map.")
set(program_description_litface
  "The mask is shaded smoothly (Gouraud shading): each vertex is as bright as its turned normal faces the viewer, and the brightness is interpolated across each triangle.")
set(program_description_depthface
  "The mask is shaded smoothly by depth, nearer corners brighter, and turns about two axes instead of three.")
set(program_hack_description_envface
  "A face mask covered with a highlight texture as an environment map spins over VGA clouds: a port of a small DOS program for a 386.")
set(program_hack_description_litface
  "A face mask, smoothly lit by Gouraud shading, spins over VGA clouds: a port of a small DOS program for a 386.")
set(program_hack_description_depthface
  "A face mask, shaded by depth with nearer corners brighter, turns about two axes over VGA clouds: a port of a small DOS program for a 386.")
set(MASK13_RELEASE_YEAR ${year})
set(programs ${MASK13_PROGRAMS})

if(MASK13_DESKTOP)
  foreach(program IN LISTS programs)
    install(TARGETS desktop_${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${data}/applications/${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 48 128 256)
      install(FILES ${data}/icons/${size}x${size}/${program}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()

    set(PROGRAM ${program})
    string(TOUPPER ${program} PROGRAM_UPPER)
    string(SUBSTRING ${PROGRAM_UPPER} 0 8 PROGRAM_DOS)  # 8.3 names: DEPTHFAC
    set(PROGRAM_DOS ${PROGRAM_DOS}.COM)
    string(SUBSTRING ${program} 0 1 first)
    string(SUBSTRING ${program} 1 -1 rest)
    string(TOUPPER ${first} first)
    set(PROGRAM_LABEL "${first}${rest}")  # as XScreenSaver lists it: Envface
    set(PROGRAM_SUMMARY "${program_summary_${program}}")
    set(PROGRAM_DESCRIPTION "${program_description_${program}}")
    set(SEE_ALSO ${programs})
    list(REMOVE_ITEM SEE_ALSO ${program})
    list(TRANSFORM SEE_ALSO APPEND " (6),")
    list(JOIN SEE_ALSO "\n.BR " SEE_ALSO)
    configure_file(${data}/man/program.6.in ${generated}/man/${program}.6 @ONLY)
    mask13_gzip(${generated}/man/${program}.6 ${generated}/man/${program}.6.gz)
    install(FILES ${generated}/man/${program}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

    # As a screensaver hack: XScreenSaver runs it from libexec/xscreensaver
    # with --root, and describes it in its settings from the config file.
    set(PROGRAM_HACK_DESCRIPTION "${program_hack_description_${program}}")
    configure_file(${data}/xscreensaver/program.xml.in ${generated}/xscreensaver/${program}.xml @ONLY)
    install(FILES ${generated}/xscreensaver/${program}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
    file(MAKE_DIRECTORY ${generated}/libexec)
    file(CREATE_LINK ../../bin/${program} ${generated}/libexec/${program} SYMBOLIC)
    install(FILES ${generated}/libexec/${program} DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
  endforeach()
  configure_file(${data}/mask13.metainfo.xml.in ${generated}/${MASK13_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${generated}/${MASK13_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

if(MASK13_CAPTURE)
  install(TARGETS facecap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(${data}/man/facecap.1.in ${generated}/man/facecap.1 @ONLY)
  mask13_gzip(${generated}/man/facecap.1 ${generated}/man/facecap.1.gz)
  install(FILES ${generated}/man/facecap.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

if(MASK13_DOS)
  install(FILES ${MASK13_DOS_DIR}/ENVFACE.COM ${MASK13_DOS_DIR}/LITFACE.COM ${MASK13_DOS_DIR}/DEPTHFAC.COM
                ${data}/dos/README.txt ${MASK13_DOS_DIR}/dosbox.conf
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mask13/dos)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MASK13_MAINTAINER}")
configure_file(${data}/debian/changelog.in ${generated}/changelog @ONLY)
mask13_gzip(${generated}/changelog ${generated}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/FIDELITY.md
              ${data}/debian/copyright ${generated}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual the README leads to, beside it as in the source tree.
set(MASK13_MANUAL_PAGES bench building desktop dos facecap keys packages testing web windows)
list(TRANSFORM MASK13_MANUAL_PAGES REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/docs/\\1.md")
install(FILES ${MASK13_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

get_property(gzipped GLOBAL PROPERTY MASK13_GZIPPED)
add_custom_target(mask13_install_data ALL DEPENDS ${gzipped})

# cpack (or the package target) writes packages/mask13_VERSION_ARCH.deb and
# packages/mask13-VERSION-Linux.tar.gz in the build folder.
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME mask13)
set(CPACK_PACKAGE_VENDOR "the mask13 developers")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three DOS face-mask effects in VGA mode 13h")
set(CPACK_PACKAGE_DESCRIPTION
"A frame-exact port of three small DOS graphics programs for a 386 with a
VGA. Each spins a face mask over a cloud background in VGA mode 13h (320 by
200 pixels, 256 colours, 70 frames a second) until a key is pressed:
envface with a highlight texture as an environment map, litface with
Gouraud shading, depthface shaded by depth.

The desktop programs show the picture at the 4:3 shape of a VGA monitor, in
a window or fullscreen, and serve as XScreenSaver hacks. facecap writes the
frames as PNG, GIF or raw video without a display, and the DOS executables
run in DOSBox.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build (cmake/aarch64-linux-gnu.cmake) names its Debian architecture;
# its .tar.gz is told apart by the CPU.
if(MASK13_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${MASK13_DEB_ARCH})
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends: from dpkg-shlibdeps
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox, xscreensaver")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
