# ./run.sh with displays that have no server behind them: each must stop at
# once, before anything is installed or built, with exit status 1 and a
# message that names the display and what to do.
#   cmake -DRUN_SH=... -P CheckRunDisplay.cmake
# Each case: a label, then the environment as NAME=VALUE items, "--", then
# the text the message must hold.
# A folder of its own in /tmp: a socket's path must fit in 108 bytes, which a
# build folder deep in a package build does not.
execute_process(COMMAND mktemp -d /tmp/run-display-XXXXXX OUTPUT_VARIABLE SCRATCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(cases
    "X display without a server|DISPLAY=:65000|--|DISPLAY=:65000, but no X server answers there"
    "X display on a closed TCP port|DISPLAY=127.0.0.1:59000|--|DISPLAY=127.0.0.1:59000, but no X server answers there"
    "Wayland socket without a server|WAYLAND_DISPLAY=${SCRATCH}/wayland-9|--|nothing listens on ${SCRATCH}/wayland-9"
    "no display at all|--|neither DISPLAY nor WAYLAND_DISPLAY is set")
# A socket file that no server listens on any more, as a crashed one leaves.
execute_process(COMMAND python3 -c "import socket; socket.socket(socket.AF_UNIX).bind('${SCRATCH}/wayland-9')")
if(NOT EXISTS ${SCRATCH}/wayland-9)
    message(FATAL_ERROR "python3 could not leave a socket file behind in ${SCRATCH}")
endif()
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(POP_FRONT parts label)
    list(FIND parts "--" split)
    list(SUBLIST parts 0 ${split} environment)
    math(EXPR after "${split} + 1")
    list(GET parts ${after} expected)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${environment}
                timeout 60 ${RUN_SH}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 1 OR NOT out MATCHES "${expected}" OR NOT out MATCHES "xvfb-run -a")
        message(FATAL_ERROR "${label}: exit status ${status}, output:\n${out}")
    endif()
    if(out MATCHES "==")
        message(FATAL_ERROR "${label}: run.sh went on past the display check:\n${out}")
    endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
