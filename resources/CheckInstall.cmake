# Installs the build into a fresh prefix and checks that the program, its icon,
# its desktop entry, its manual page and its licence land where desktops, man
# and Debian look for them.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/grayside share/icons/hicolor/32x32/apps/grayside.png
             share/applications/grayside.desktop share/metainfo/org.grayside.grayside.metainfo.xml
             share/man/man1/grayside.1.gz share/doc/grayside/copyright
             share/doc/grayside/changelog.gz)
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
execute_process(COMMAND test -x ${PREFIX}/bin/grayside RESULT_VARIABLE not_executable)
if(not_executable)
    message(FATAL_ERROR "bin/grayside is not executable")
endif()
file(READ ${PREFIX}/share/applications/grayside.desktop entry)
if(NOT entry MATCHES "\nExec=grayside\n" OR NOT entry MATCHES "\nIcon=grayside\n")
    message(FATAL_ERROR "the desktop entry does not start grayside with its icon")
endif()
file(READ ${PREFIX}/share/doc/grayside/copyright copyright)
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
   OR NOT copyright MATCHES "\nLicense: Expat\n"
   OR copyright MATCHES "@GRAYSIDE_")
    message(FATAL_ERROR "the copyright file is not a filled-in machine-readable one under Expat")
endif()
file(REMOVE_RECURSE ${PREFIX})
