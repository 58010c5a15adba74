# Files built for one instruction set (-mavx2, -msse4.1, NEON) must share no
# code with the rest: an inline function or template that such a file emits
# is a weak symbol, and the linker may pick that copy for every caller, also
# on a processor without those instructions. So their objects may define
# their entry points and nothing weak.
# Every row kernel's object but the scalar one is such a file: one that the
# pattern does not name (a new instruction set) is an error, not a pass.
#   -DNM=... -DOBJECTS=a.o;b.o;... -DPATTERN=<regex of the objects to check>
set(checked 0)
set(faults "")
set(unnamed "")
foreach(object IN LISTS OBJECTS)
    get_filename_component(name ${object} NAME)
    if(NOT name MATCHES "${PATTERN}")
        if(name MATCHES "^RowKernel" AND NOT name MATCHES "^RowKernelScalar")
            string(APPEND unnamed "  ${name}\n")
        endif()
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    execute_process(COMMAND ${NM} --defined-only -C ${object}
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    foreach(line IN LISTS lines)
        # Types W/w and V/v are weak definitions, u a unique global one.
        if(line MATCHES "^[0-9a-fA-F]+ [WwVvu] ")
            string(APPEND faults "  ${name}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(unnamed)
    message(FATAL_ERROR "row kernel objects that ${PATTERN} does not name:\n${unnamed}")
endif()
if(checked EQUAL 0)
    message(FATAL_ERROR "no object matched ${PATTERN}: nothing was checked")
endif()
if(faults)
    message(FATAL_ERROR "code shared out of files built for one instruction set:\n${faults}")
endif()
message(STATUS "${checked} instruction-set objects define nothing weak")
