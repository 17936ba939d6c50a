# Fails when a source includes a header of a layer it may not use: one above it (an upward include of a
# header-only type would otherwise go unnoticed), or one below that its row in Layers.cmake does not
# name, so that a front end never reaches past the session to the desktop or the locator. The layers
# and what each may use come from Layers.cmake, the table the libraries link by.
# Run as: cmake -DSOURCE_DIR=<project root> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(problems "")
foreach(layer IN LISTS TWINFOLD_LAYERS)
    set(allowed ${layer} ${TWINFOLD_USES_${layer}})
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_0-9]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_0-9]+)/.*" "\\1" used "${line}")
            if(NOT used IN_LIST TWINFOLD_LAYERS)
                continue()
            endif()
            if(NOT used IN_LIST allowed)
                file(RELATIVE_PATH where "${SOURCE_DIR}" "${source}")
                string(APPEND problems "  ${where}: ${layer}/ may not include ${used}/ (${line})\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(problems)
    message(FATAL_ERROR "Includes against the layering:\n${problems}")
endif()
