#include "settings/paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::string GetProgramFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return ".";
    return GetFolderOf(program.string());
}

std::string GetFolderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return std::string(path.substr(0, slash));
}

std::string ResolvePath(std::string_view folder, std::string_view file) {
    if (file.starts_with('/'))
        return std::string(file);
    std::string path = std::string(folder) + "/" + std::string(file);
    std::ranges::replace(path, '\\', '/');
    // std::unique rather than its ranges form, whose result clang 14 cannot compile with this library.
    path.erase(std::unique(path.begin(), path.end(), [](char a, char b) { return a == '/' && b == '/'; }),
               path.end());
    return path;
}
