# Debian's compiler and linker flags (dpkg-buildflags, with every hardening feature on: the stack
# protector, _FORTIFY_SOURCE, a read-only relocation table bound at start-up), added to the flags of a
# Release or RelWithDebInfo build, the builds that are run and packaged. The build type keeps its own
# optimisation and debug information. A sanitizer's or a fuzzer's build goes without them: the
# fortified string functions hide accesses from AddressSanitizer.
function(twinfold_use_debian_flags)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS)
        message(WARNING "dpkg-buildflags not found (./scripts/deps.sh installs dpkg-dev): "
                        "the program is built without Debian's hardening flags")
        return()
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-g$|^-O[0-9s]?$")
        set(${kind} ${flags})
    endforeach()
    add_compile_options(${CPPFLAGS} ${CXXFLAGS})
    add_link_options(${LDFLAGS})
    set(TWINFOLD_DEBIAN_FLAGS_USED "${CPPFLAGS};${CXXFLAGS};${LDFLAGS}" PARENT_SCOPE)
endfunction()
