#pragma once

// What the fuzz targets share: a failed expectation ends the run where libFuzzer sees it, and the
// files a target writes go to a folder of the process's own, removed at exit. That folder lies in
// memory (/dev/shm) where there is one, since writing the settings file waits for it to reach the disk.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

inline void Require(bool condition) {
    if (!condition)
        std::abort();
}

// The path of `name` in the process's scratch folder, made on first use.
inline std::string ScratchFile(const std::string& name) {
    static const std::string folder = [] {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "twinfold-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return pattern;
    }();
    return folder + "/" + name;
}
