# The window layer's public headers speak the layer's own language: no Qt type,
# not even declared, so that the program above it never needs one.
# Run as: cmake -DFORMS_DIR=<platform/forms> -DHEADERS=<a;b;...> -P CheckQtFreeHeaders.cmake
set(report "")
foreach(header IN LISTS HEADERS)
    file(STRINGS ${FORMS_DIR}/${header} lines
         REGEX "(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z]+|Qt::|<Q)")
    if(lines)
        string(APPEND report "${header}: ${lines}\n")
    endif()
endforeach()
if(report)
    message(FATAL_ERROR "Qt in the layer's public headers:\n${report}")
endif()
