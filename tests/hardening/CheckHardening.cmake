# Checks a program built here for the hardening Debian asks for:
#   cmake -DHARDENING_CHECK=... -DOBJDUMP=... -DPROGRAM=... -DPROBE=... -DX86=ON|OFF
#         -P CheckHardening.cmake
# hardening-check judges fortification by the checked calls it finds and
# control-flow protection by the IBT/SHSTK note, and neither can show on the
# program: its copies all go to heap memory of a size known only at run time,
# and Debian 12's C start files (Scrt1.o, crti.o) carry no such note, so the
# linker drops it from every program. So the program is checked for the rest,
# the fortify flag on the probe built with the same flags, and control-flow
# protection by the landing pads (endbr64) the compiler put in the program.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN}:\n${out}")
    endif()
    message("${out}")
    set(output "${out}" PARENT_SCOPE)
endfunction()

run(${HARDENING_CHECK} --nofortify --nocfprotection ${PROGRAM})
run(${HARDENING_CHECK} --nocfprotection ${PROBE})
if(NOT output MATCHES "Fortify Source functions: yes")
    message(FATAL_ERROR "the probe was built without fortified calls")
endif()
if(X86)
    run(${OBJDUMP} -d --no-show-raw-insn ${PROGRAM})
    string(REGEX MATCHALL "endbr64" pads "${output}")
    list(LENGTH pads count)
    if(count LESS 100)
        message(FATAL_ERROR "only ${count} endbr64 landing pads: built without -fcf-protection")
    endif()
    message("${count} endbr64 landing pads")
endif()
