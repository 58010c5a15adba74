# The window layer's public headers speak the layer's own language: no Qt type,
# not even declared, so that the program above it never needs one.
# Those are the headers of the layer's folder itself; its internal/ folder is
# the toolkit's side, which the include roots keep from the layer's users.
# Run as: cmake -DFORMS_DIR=<platform/forms> -P CheckQtFreeHeaders.cmake
file(GLOB HEADERS RELATIVE ${FORMS_DIR} ${FORMS_DIR}/*.h)
if(NOT HEADERS)
    message(FATAL_ERROR "no headers in ${FORMS_DIR}: nothing was checked")
endif()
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
