# Fails when a file of one subsystem includes a header of a subsystem it may
# not use, or one of a layer above its own inside the subsystem, or spells an
# include of the project's own headers any other way than "dir/file.h".
# Every header is reachable as "dir/file.h" from the one include root src/,
# so the libraries' link dependencies alone would let a header-only include
# against the layering through; this check stops it at build time.
#
#   cmake -DSUBSYSTEM=<name> -DALLOWED=<a,b,...> -DSUBSYSTEMS=<a,b,...>
#         [-DLAYERS=<entries>|<entries>|...]
#         -DSOURCE_ROOT=<src> -DSTAMP=<file> -P check_includes.cmake
#
# SUBSYSTEM is the folder under SOURCE_ROOT that is checked, ALLOWED the
# folders it may include from besides its own, SUBSYSTEMS every folder that is
# a subsystem (an include of anything else, e.g. a generated header, is not
# this check's business). LAYERS, when given, orders the files of the
# subsystem itself, lowest first, separated by "|": a file may include from
# its own layer and the layers before it. Each layer is a comma-separated list
# of entries relative to the subsystem's folder: a folder stands for every
# file below it, a plain name for the files directly in the subsystem's
# folder with that stem, and "." for the files directly there that no other
# entry names. Lists are comma-separated, since a semicolon does not survive
# a custom command's argument list. On success the stamp file is touched, so
# that the check runs again only when a file of the subsystem changes.
#
# Includes of the project's headers are spelled "subsystem/path/file.h":
# the same file reached as <subsystem/...>, through "../" or relative to the
# including file would slip past the rules above, so any such spelling fails.

cmake_minimum_required(VERSION 3.22)

foreach(variable SUBSYSTEM SUBSYSTEMS SOURCE_ROOT STAMP)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "check_includes.cmake: ${variable} is not set")
    endif()
endforeach()
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" subsystems "${SUBSYSTEMS}")
list(APPEND allowed "${SUBSYSTEM}")

# The layer of a path relative to the subsystem's folder, as an index into
# the layers; -1 for a path no layer names.
string(REPLACE "|" ";" layers "${LAYERS}")
list(LENGTH layers layer_count)
function(layer_of path out)
    set(${out} -1 PARENT_SCOPE)
    if(path MATCHES "^([^/]+)/")
        set(head "${CMAKE_MATCH_1}")
    else()
        string(REGEX REPLACE "\\.[^.]*$" "" head "${path}")
    endif()
    set(index 0)
    set(fallback -1)
    foreach(layer IN LISTS layers)
        string(REPLACE "," ";" entries "${layer}")
        if(head IN_LIST entries)
            set(${out} ${index} PARENT_SCOPE)
            return()
        endif()
        if("." IN_LIST entries AND NOT path MATCHES "/")
            set(fallback ${index})
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    set(${out} ${fallback} PARENT_SCOPE)
endfunction()

# What is wrong with one include line of the file at `path` (relative to the
# subsystem's folder), or nothing.
function(include_fault line path out)
    set(${out} "" PARENT_SCOPE)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>/]+)/")
        if(CMAKE_MATCH_1 IN_LIST subsystems)
            set(${out} "the project's headers are included as \"${CMAKE_MATCH_1}/...\", not <...>"
                PARENT_SCOPE)
        endif()
        return()
    endif()
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        return()
    endif()
    set(target_path "${CMAKE_MATCH_1}")
    if(NOT target_path MATCHES "^([^/]+)/(.*)$" OR NOT CMAKE_MATCH_1 IN_LIST subsystems)
        set(${out} "\"${target_path}\" is not spelled from src/ as \"subsystem/...\"" PARENT_SCOPE)
        return()
    endif()
    set(target "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    if(target_path MATCHES "(^|/)\\.\\.?/")
        set(${out} "\"${target_path}\" steps through \".\" or \"..\"" PARENT_SCOPE)
        return()
    endif()
    if(NOT target IN_LIST allowed)
        set(${out} "${SUBSYSTEM} may not include from ${target} (${SUBSYSTEM} -> ${target} is not an allowed dependency)"
            PARENT_SCOPE)
        return()
    endif()
    if(target STREQUAL SUBSYSTEM AND layer_count GREATER 0)
        layer_of("${path}" own)
        layer_of("${rest}" other)
        if(other GREATER own)
            list(GET layers ${own} own_name)
            list(GET layers ${other} other_name)
            set(${out} "${SUBSYSTEM}/${rest} is in a layer above this file's (${own_name} may not include from ${other_name})"
                PARENT_SCOPE)
        endif()
    endif()
endfunction()

file(GLOB_RECURSE files
    "${SOURCE_ROOT}/${SUBSYSTEM}/*.h" "${SOURCE_ROOT}/${SUBSYSTEM}/*.cpp")
set(failures "")
foreach(file IN LISTS files)
    file(RELATIVE_PATH path "${SOURCE_ROOT}/${SUBSYSTEM}" "${file}")
    if(layer_count GREATER 0)
        layer_of("${path}" own)
        if(own LESS 0)
            string(APPEND failures "${SUBSYSTEM}/${path}: in none of the layers of ${SUBSYSTEM}\n")
            continue()
        endif()
    endif()
    # Only the include lines are read; the whole text is read again only for
    # a file that breaks a rule, to tell its line numbers.
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    set(faults "")
    foreach(line IN LISTS includes)
        include_fault("${line}" "${path}" fault)
        if(fault)
            list(APPEND faults "${line}")
        endif()
    endforeach()
    if(NOT faults)
        continue()
    endif()
    # The line number from the text before the include: file(STRINGS) would
    # split lines holding semicolons and drop empty ones.
    file(READ "${file}" text)
    file(RELATIVE_PATH shown "${SOURCE_ROOT}/.." "${file}")
    foreach(line IN LISTS faults)
        include_fault("${line}" "${path}" fault)
        string(FIND "${text}" "${line}" at)
        string(SUBSTRING "${text}" 0 ${at} before)
        string(REGEX REPLACE "[^\n]" "" breaks "${before}")
        string(LENGTH "${breaks}" number)
        math(EXPR number "${number} + 1")
        string(APPEND failures "${shown}:${number}: ${fault}\n")
    endforeach()
endforeach()

if(failures)
    list(JOIN allowed ", " allowed_text)
    set(order "")
    if(layer_count GREATER 0)
        string(REPLACE "|" " <- " order_text "${LAYERS}")
        set(order "\nthe layers of ${SUBSYSTEM}, lowest first: ${order_text}")
    endif()
    message(FATAL_ERROR "Include outside the layering:\n${failures}"
        "${SUBSYSTEM} may include from: ${allowed_text}${order}")
endif()
file(WRITE "${STAMP}" "")
