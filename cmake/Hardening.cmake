# The hardening Debian's dpkg-buildflags asks for on bookworm, in every
# optimised build (Release, RelWithDebInfo, MinSizeRel), the package's
# included: a strong stack protector, fortified libc calls (which need
# optimisation to work), format checks, control-flow protection on x86, and
# read-only relocations bound at start. Position-independent executables are
# Debian's compilers' default, which dpkg-buildflags counts on too; setting it
# here would make every static library position-independent code (-fPIC)
# instead, and the gray kernels measurably slower with it.
# The sanitizer and fuzzing builds have their own checks, which the fortified
# calls would stand in the way of, so they go without.
option(GRAYSIDE_HARDEN "Build optimised binaries with Debian's hardening flags" ON)
if(NOT GRAYSIDE_HARDEN OR GRAYSIDE_SANITIZE OR GRAYSIDE_FUZZ)
    return()
endif()

set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options(
    "$<${optimised}:-fstack-protector-strong>"
    "$<${optimised}:-Wformat>"
    "$<${optimised}:-Werror=format-security>")
add_compile_definitions("$<${optimised}:_FORTIFY_SOURCE=2>")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
    add_compile_options("$<${optimised}:-fcf-protection>")
endif()
add_link_options("$<${optimised}:LINKER:-z,relro>" "$<${optimised}:LINKER:-z,now>")
