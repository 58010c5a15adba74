# Every module of ours is compiled against an include root of its own: a folder
# in the build tree, include-roots/<target>/, that holds only the module's own
# path prefix (a link to its source folder, e.g. platform/bitmap). A target sees
# the headers of the targets it links and nothing else, so
#   #include "platform/forms/TForm.h"
# builds in a target that links grayside_forms and fails in one that does
# not. There is no include path to the whole source tree.
#
# grayside_include_root(<target> <prefix>...) gives <target> the root holding
# <prefix>... (folders relative to the source tree); call it once per target.
# It is PUBLIC for libraries, INTERFACE for header-only ones and PRIVATE for
# executables. The root is made afresh at every configure, so a prefix taken
# out here is gone from the build too.
#
# A folder's subfolder named internal/ holds the module's private headers: it
# goes into a second root that only <target> itself sees, so that
#   #include "platform/bmp/internal/BmpValidate.h"
# builds inside the decoder and fails in whatever links it. The window layer
# keeps its whole toolkit side there (platform/forms/internal/).
function(grayside_include_root target)
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    set(own_root ${CMAKE_BINARY_DIR}/include-roots/${target}-internal)
    file(REMOVE_RECURSE ${root} ${own_root})  # removes the links, not what they point to
    foreach(prefix IN LISTS ARGN)
        set(folder ${PROJECT_SOURCE_DIR}/${prefix})
        if(NOT IS_DIRECTORY ${folder})
            message(FATAL_ERROR "grayside_include_root(${target}): no folder ${prefix}")
        endif()
        if(IS_DIRECTORY ${folder}/internal)
            # Everything but internal/, entry by entry.
            file(MAKE_DIRECTORY ${root}/${prefix} ${own_root}/${prefix})
            file(GLOB entries CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*)
            list(REMOVE_ITEM entries internal)
            foreach(entry IN LISTS entries)
                file(CREATE_LINK ${folder}/${entry} ${root}/${prefix}/${entry} SYMBOLIC)
            endforeach()
            file(CREATE_LINK ${folder}/internal ${own_root}/${prefix}/internal SYMBOLIC)
        else()
            get_filename_component(parent ${root}/${prefix} DIRECTORY)
            file(MAKE_DIRECTORY ${parent})
            file(CREATE_LINK ${folder} ${root}/${prefix} SYMBOLIC)
        endif()
    endforeach()
    if(IS_DIRECTORY ${own_root})
        target_include_directories(${target} PRIVATE ${own_root})
    endif()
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

# grayside_white_box(<test> <module>) lets a white-box test of <module> see
# the module's internal/ folder too, as the module itself does.
function(grayside_white_box test module)
    set(own_root ${CMAKE_BINARY_DIR}/include-roots/${module}-internal)
    if(NOT IS_DIRECTORY ${own_root})
        message(FATAL_ERROR "grayside_white_box(${test} ${module}): ${module} has no internal/ folder")
    endif()
    target_include_directories(${test} PRIVATE ${own_root})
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
