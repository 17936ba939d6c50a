// PNG files as the recognise command reads them: any file gives a clear outcome (exit status 0, or 1
// with one line saying why), never a crash or an allocation the header alone asked for. Every chunk's
// checksum is put right first, so that a mutation reaches the decoder instead of failing the checksum.
#include "app/command_line.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// Recomputes the CRC of every whole chunk after the 8-byte signature.
void FixChunkChecksums(std::vector<unsigned char>& png) {
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                                   std::size_t{png[at + 2]} << 8 | std::size_t{png[at + 3]};
        if (length > png.size() - at - 12)
            return;
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, static_cast<unsigned>(length + 4)));
        const std::size_t end = at + 8 + length;
        png[end] = static_cast<unsigned char>(crc >> 24);
        png[end + 1] = static_cast<unsigned char>(crc >> 16);
        png[end + 2] = static_cast<unsigned char>(crc >> 8);
        png[end + 3] = static_cast<unsigned char>(crc);
        at = end + 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> png(data, data + size);
    FixChunkChecksums(png);
    static const std::string path = ScratchFile("picture.png");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr);
    Require(png.empty() || std::fwrite(png.data(), 1, png.size(), file) == png.size());
    std::fclose(file);

    std::ostringstream out, err;
    const int status = RunCommandLine({"recognise", path}, out, err);
    Require(status == 0 || status == 1);
    const std::string message = err.str();
    Require(status == 0 ? message.empty() : !message.empty() && message.find('\n') == message.size() - 1);
    return 0;
}
