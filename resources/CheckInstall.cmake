# Installs the build into a fresh prefix and checks that the program, its icon,
# its desktop entry and its manual page land where desktops and man look for
# them, and that nothing is stripped or compressed: that is the distribution's
# business.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(icons "")
foreach(size 32 48 64 128 256)
    list(APPEND icons share/icons/hicolor/${size}x${size}/apps/grayside.png)
endforeach()
foreach(path bin/grayside ${icons} share/icons/hicolor/scalable/apps/grayside.svg
             share/applications/grayside.desktop share/metainfo/org.grayside.grayside.metainfo.xml
             share/man/man1/grayside.1)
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
foreach(size 32 48 64 128 256)
    execute_process(COMMAND file -b ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/grayside.png
                    OUTPUT_VARIABLE kind)
    if(NOT kind MATCHES "PNG image data, ${size} x ${size},")
        message(FATAL_ERROR "the ${size}x${size} icon is ${kind}")
    endif()
endforeach()
execute_process(COMMAND file -b ${PREFIX}/bin/grayside OUTPUT_VARIABLE kind)
if(NOT kind MATCHES "not stripped")
    message(FATAL_ERROR "bin/grayside was stripped on install: ${kind}")
endif()
if(EXISTS ${PREFIX}/share/doc/grayside)
    message(FATAL_ERROR "share/doc/grayside is the distribution's to fill")
endif()
file(REMOVE_RECURSE ${PREFIX})
