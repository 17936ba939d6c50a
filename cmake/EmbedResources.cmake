# Writes a C++ source that holds every resources/bitmaps/<id>.png as bytes, with a lookup by id.
# Run as: cmake -DOUTPUT=file.cpp -DINPUTS="a.png;b.png" -P EmbedResources.cmake
set(body "")
set(table "")
foreach(file IN LISTS INPUTS)
    get_filename_component(name "${file}" NAME_WE)
    if(NOT name MATCHES "^[0-9]+$")
        continue()
    endif()
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND body "const unsigned char kResource${name}[] = {${bytes}};\n")
    string(APPEND table "    {${name}, kResource${name}, sizeof kResource${name}},\n")
endforeach()
set(content "// Generated from resources/bitmaps by cmake/EmbedResources.cmake. Do not edit.
#include \"base/resources.h\"

#include <cstddef>

namespace {
${body}
struct Entry {
    int id;
    const unsigned char* data;
    std::size_t size;
};
const Entry kEntries[] = {
${table}    {0, nullptr, 0},
};
} // namespace

std::span<const unsigned char> FindResourceData(int id) {
    for (const Entry& e : kEntries)
        if (e.data && e.id == id)
            return {e.data, e.size};
    return {};
}
")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
