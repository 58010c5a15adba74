# Our includes name a header from the top of the tree ("platform/bmp/BmpError.h")
# or beside the including file ("Decode.h"), never by climbing out of a folder
# ("../forms/TForm.h") or by an absolute path: those would get past the include
# roots that keep the layers apart.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckIncludeSpelling.cmake
set(found "")
foreach(folder cpu imaging platform app tools tests bench fuzz)
    file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
                            ${SOURCE_DIR}/${folder}/*.in)
    foreach(file IN LISTS files)
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\.|/)")
        foreach(line IN LISTS lines)
            list(APPEND found "${file}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n" report)
    message(FATAL_ERROR "includes that leave the include roots:\n${report}")
endif()
