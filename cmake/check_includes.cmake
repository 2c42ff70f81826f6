# Fails when a file of one subsystem includes a header of a subsystem it may
# not use. Every header is reachable as "dir/file.h" from the one include root
# src/, so the libraries' link dependencies alone would let a header-only
# include against the layering through; this check stops it at build time.
#
#   cmake -DSUBSYSTEM=<name> -DALLOWED=<a,b,...> -DSUBSYSTEMS=<a,b,...>
#         -DSOURCE_ROOT=<src> -DSTAMP=<file> -P check_includes.cmake
#
# SUBSYSTEM is the folder under SOURCE_ROOT that is checked, ALLOWED the
# folders it may include from besides its own, SUBSYSTEMS every folder that is
# a subsystem (an include of anything else, e.g. a generated header, is not
# this check's business). Lists are comma-separated, since a semicolon does
# not survive a custom command's argument list. On success the stamp file is
# touched, so that the check runs again only when a file of the subsystem
# changes.

cmake_minimum_required(VERSION 3.22)

foreach(variable SUBSYSTEM SUBSYSTEMS SOURCE_ROOT STAMP)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "check_includes.cmake: ${variable} is not set")
    endif()
endforeach()
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" subsystems "${SUBSYSTEMS}")
list(APPEND allowed "${SUBSYSTEM}")

file(GLOB_RECURSE files
    "${SOURCE_ROOT}/${SUBSYSTEM}/*.h" "${SOURCE_ROOT}/${SUBSYSTEM}/*.cpp")
set(failures "")
foreach(file IN LISTS files)
    # Only the include lines are read; the whole text is read again only for
    # a file that breaks the rule, to tell its line numbers.
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    set(bad "")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" target "${line}")
        if(target IN_LIST subsystems AND NOT target IN_LIST allowed)
            list(APPEND bad "${target}")
        endif()
    endforeach()
    if(NOT bad)
        continue()
    endif()
    # The line number from the text before the include: file(STRINGS) would
    # split lines holding semicolons and drop empty ones.
    file(READ "${file}" text)
    file(RELATIVE_PATH shown "${SOURCE_ROOT}/.." "${file}")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" target "${line}")
        if(target IN_LIST subsystems AND NOT target IN_LIST allowed)
            string(FIND "${text}" "${line}" at)
            string(SUBSTRING "${text}" 0 ${at} before)
            string(REGEX REPLACE "[^\n]" "" breaks "${before}")
            string(LENGTH "${breaks}" number)
            math(EXPR number "${number} + 1")
            string(APPEND failures
                "${shown}:${number}: ${SUBSYSTEM} may not include from ${target}"
                " (${SUBSYSTEM} -> ${target} is not an allowed dependency)\n")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN allowed ", " allowed_text)
    message(FATAL_ERROR "Include outside the layering:\n${failures}"
        "${SUBSYSTEM} may include from: ${allowed_text}")
endif()
file(WRITE "${STAMP}" "")
