# The Windows download, mask13-VERSION-windows-x86_64.zip, that CPack makes
# from the install tree (cpack, or the package target, in <build>/packages):
#   envface.exe litface.exe depthface.exe   the programs
#   envface.scr litface.scr depthface.scr   their screensavers
#   DOS/                                    the DOS executables, DOSBox settings and how to run them
#   README.txt                              how to run them and install a screensaver
#   LICENSE.txt

include_guard(GLOBAL)

foreach(program ${MASK13_PROGRAMS})
  install(TARGETS windows_${program}_exe windows_${program}_scr RUNTIME DESTINATION .)
endforeach()
# Windows text: lines end in CR LF, so that Notepad of any age shows them.
set(text ${PROJECT_BINARY_DIR}/windows)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/README.txt ${text}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${text}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${text}/README.txt ${text}/LICENSE.txt DESTINATION .)
if(MASK13_DOS)
  configure_file(${PROJECT_SOURCE_DIR}/data/dos/README.txt ${text}/DOS/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${MASK13_DOS_DIR}/ENVFACE.COM ${MASK13_DOS_DIR}/LITFACE.COM ${MASK13_DOS_DIR}/DEPTHFAC.COM
                ${text}/DOS/README.txt ${MASK13_DOS_DIR}/dosbox.conf
    DESTINATION DOS)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME mask13)
set(CPACK_PACKAGE_VENDOR "the mask13 developers")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_FILE_NAME mask13-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)  # one folder, named as the zip, when it is unpacked
set(CPACK_STRIP_FILES ON)
include(CPack)
