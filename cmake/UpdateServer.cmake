# The maker's server that the panel asks for the latest version and whose download page it
# opens. It is fixed at build time and must be an https address: scheme and host, with an
# optional port, no path (the paths on it are the code's own).
set(QUENLOW_UPDATE_BASE_URL "https://updates.tolvane-audio.com"
    CACHE STRING "https address (scheme, host, optional port) of the update server")

if(NOT QUENLOW_UPDATE_BASE_URL MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?$")
    message(FATAL_ERROR
        "QUENLOW_UPDATE_BASE_URL must be an https address made of scheme, host and optional "
        "port, such as https://updates.tolvane-audio.com; got \"${QUENLOW_UPDATE_BASE_URL}\"")
endif()

# Compiled into the shared code only; nothing can change it at run time.
target_compile_definitions(Quenlow PRIVATE QUENLOW_UPDATE_BASE_URL="${QUENLOW_UPDATE_BASE_URL}")
