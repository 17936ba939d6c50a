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

// A folder of the process's own, made when first asked for and removed with everything in it at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        m_path = (base / "twinfold-fuzz-XXXXXX").string();
        if (::mkdtemp(m_path.data()) == nullptr)
            std::abort();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The path of `name` in the process's scratch folder.
inline std::string ScratchFile(const std::string& name) {
    static const ScratchFolder folder;
    return folder.File(name);
}
