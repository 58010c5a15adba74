# Every module of ours is compiled against an include root of its own: a folder
# in the build tree, include-roots/<target>/, that holds only the module's own
# path prefix (a link to its source folder, e.g. platform/bitmap). A target sees
# the headers of the targets it links and nothing else, so
#   #include "platform/forms/TForm.h"
# builds in a target that links grayside_platform and fails in one that does
# not. There is no include path to the whole source tree.
#
# grayside_include_root(<target> <prefix>...) gives <target> the root holding
# <prefix>... (folders relative to the source tree); call it once per target.
# It is PUBLIC for libraries, INTERFACE for header-only ones and PRIVATE for
# executables. The root is made afresh at every configure, so a prefix taken
# out here is gone from the build too.
function(grayside_include_root target)
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    file(REMOVE_RECURSE ${root})  # removes the links, not what they point to
    foreach(prefix IN LISTS ARGN)
        if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${prefix})
            message(FATAL_ERROR "grayside_include_root(${target}): no folder ${prefix}")
        endif()
        get_filename_component(parent ${root}/${prefix} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${prefix} ${root}/${prefix} SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        set(scope INTERFACE)
    elseif(type STREQUAL "EXECUTABLE")
        set(scope PRIVATE)
    else()
        set(scope PUBLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
    if(NOT type STREQUAL "EXECUTABLE")
        set_property(GLOBAL APPEND PROPERTY GRAYSIDE_MODULES ${target})
    endif()
endfunction()

# The modules' links point one way. CMake itself accepts static libraries that
# link each other in a circle, so grayside_check_module_graph(), called once
# at the end of the top-level CMakeLists.txt, refuses any such circle among
# the libraries that have an include root.
function(grayside_check_module_graph)
    get_property(modules GLOBAL PROPERTY GRAYSIDE_MODULES)
    foreach(module IN LISTS modules)
        _grayside_visit_module(${module} "")
    endforeach()
endfunction()

function(_grayside_visit_module target path)
    if(target IN_LIST path)
        list(APPEND path ${target})
        list(JOIN path " -> " circle)
        message(FATAL_ERROR "modules that link each other in a circle: ${circle}")
    endif()
    get_property(done GLOBAL PROPERTY _grayside_module_checked_${target})
    if(done)
        return()
    endif()
    list(APPEND path ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
        get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
        if(link IN_LIST modules)  # "modules" is the caller's: the list being checked
            _grayside_visit_module(${link} "${path}")
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY _grayside_module_checked_${target} TRUE)
endfunction()
