# Checks a program built here for the hardening its flags asked for:
#   cmake -DHARDENING_CHECK=... -DOBJDUMP=... -DPROGRAM=... -DPROBE=...
#         -DEXPECTED=stackprotector,fortify,relro,bindnow,cfprotection -P CheckHardening.cmake
# The program must always be position-independent (Debian's compilers make
# every executable so). hardening-check judges fortification by the checked
# calls it finds, and none can show on the program: its copies all go to heap
# memory of a size known only at run time. So fortification is shown on the
# probe, built with the same flags. Control-flow protection, where asked for,
# is counted by the landing pads (endbr64) the compiler put in, since the
# IBT/SHSTK note hardening-check looks for is dropped by the linker when the C
# library's start files lack it, as Debian 12's do.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    message("${out}")
    set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect line)
    if(NOT output MATCHES "${line}: yes")
        message(FATAL_ERROR "not \"${line}: yes\"")
    endif()
endfunction()

string(REPLACE "," ";" expected "${EXPECTED}")
run(${HARDENING_CHECK} --nofortify --nocfprotection ${PROGRAM})
expect("Position Independent Executable")
if(stackprotector IN_LIST expected)
    expect("Stack protected")
endif()
if(relro IN_LIST expected)
    expect("Read-only relocations")
endif()
if(bindnow IN_LIST expected)
    expect("Immediate binding")
endif()
if(fortify IN_LIST expected)
    run(${HARDENING_CHECK} --nocfprotection ${PROBE})
    expect("Fortify Source functions")
endif()
if(cfprotection IN_LIST expected)
    run(${OBJDUMP} -d --no-show-raw-insn ${PROGRAM})
    string(REGEX MATCHALL "endbr64" pads "${output}")
    list(LENGTH pads count)
    if(count LESS 100)
        message(FATAL_ERROR "only ${count} endbr64 landing pads: built without -fcf-protection")
    endif()
    message("${count} endbr64 landing pads")
endif()
message("checked: ${EXPECTED}")
