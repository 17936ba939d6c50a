# Writes a C++ header of named picture ids from the manifests beside the pictures (resources/*/pictures.txt,
# lines "id<TAB>Name<TAB>role"), so that the code names every picture it uses.
# Run as: cmake -DOUTPUT=pictures.h "-DMANIFESTS=a.txt;b.txt" -P PictureNames.cmake
set(body "")
foreach(manifest IN LISTS MANIFESTS)
    file(STRINGS "${manifest}" lines)
    foreach(line IN LISTS lines)
        if(line MATCHES "^#" OR line STREQUAL "")
            continue()
        endif()
        if(NOT line MATCHES "^([0-9]+)\t([A-Za-z][A-Za-z0-9]*)\t(.*)$")
            message(FATAL_ERROR "${manifest}: cannot read \"${line}\"")
        endif()
        string(APPEND body "inline constexpr int k${CMAKE_MATCH_2} = ${CMAKE_MATCH_1}; // ${CMAKE_MATCH_3}\n")
    endforeach()
endforeach()
set(content "// Generated from resources/*/pictures.txt by cmake/PictureNames.cmake. Do not edit.
#pragma once

// The ids of the pictures compiled into the program, by name.
namespace picture {
${body}} // namespace picture
")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
