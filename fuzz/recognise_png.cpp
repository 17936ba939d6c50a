// PNG files as the recognise command reads them: any file gives a clear outcome (exit status 0, or 1
// with one line saying why), never a crash or an allocation the header alone asked for.
#include "app/command_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

const std::string& PictureFile() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "twinfold-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        static const std::string folder = pattern;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        });
        return folder + "/picture.png";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = PictureFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr);
    Require(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    std::ostringstream out, err;
    const int status = RunCommandLine({"recognise", path}, out, err);
    Require(status == 0 || status == 1);
    const std::string message = err.str();
    Require(status == 0 ? message.empty() : !message.empty() && message.find('\n') == message.size() - 1);
    return 0;
}
