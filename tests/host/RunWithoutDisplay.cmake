# Runs PROGRAM with no display in its environment and checks that it exits with a non-zero
# status and a message about the display on standard error.

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY "${PROGRAM}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 60)

if(status EQUAL 0)
    message(FATAL_ERROR "Exited with status 0 without a display.\nstderr: ${err}")
endif()

if(NOT status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "Did not exit normally (${status}).\nstderr: ${err}")
endif()

if(NOT err MATCHES "cannot open a display")
    message(FATAL_ERROR "No message about the display on stderr.\nstatus: ${status}\nstderr: ${err}")
endif()

message(STATUS "Exited with status ${status}: ${err}")
