#include "settings/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char* kSettingsName = "Twinfold.ini";
constexpr const char* kOwnFolder = "twinfold-aide";

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Makes `folder` and the folders above it that are missing, each for its owner only, as the XDG base
// directory rules ask of the configuration folder.
void MakeFolders(const std::string& folder) {
    std::error_code error;
    if (folder.empty() || std::filesystem::exists(folder, error))
        return;
    MakeFolders(GetFolderOf(folder));
    ::mkdir(folder.c_str(), 0700);
}

} // namespace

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

SettingsPlace FindSettingsPlace(const std::string& programFolder, const char* xdgConfigHome,
                                const char* home) {
    const std::string beside = ResolvePath(programFolder, kSettingsName);
    const bool besideExists = IsFile(beside);
    if (besideExists && ::access(beside.c_str(), W_OK) == 0)
        return {beside, {}};
    // <prefix>/lib/twinfold-aide -> <prefix>/share/twinfold-aide
    std::string defaults =
        GetFolderOf(GetFolderOf(programFolder)) + "/share/" + kOwnFolder + "/" + kSettingsName;
    if (!IsFile(defaults))
        defaults = besideExists ? beside : std::string();
    if (defaults.empty())
        return {beside, {}};
    std::string config;
    if (IsSet(xdgConfigHome) && *xdgConfigHome == '/')
        config = xdgConfigHome;
    else if (IsSet(home))
        config = ResolvePath(home, ".config");
    else
        return {defaults, defaults};
    return {ResolvePath(config, std::string(kOwnFolder) + "/" + kSettingsName), defaults};
}

std::string PrepareSettingsFile(const SettingsPlace& place) {
    std::error_code error;
    if (place.defaults.empty() || place.file == place.defaults ||
        std::filesystem::exists(place.file, error) || std::filesystem::is_symlink(place.file, error))
        return place.file;
    // Copied under a name of its own and then linked in, so that a second start at the same moment
    // neither sees half a file nor loses one that the other made first.
    const std::string folder = GetFolderOf(place.file);
    const std::string part = ResolvePath(folder, ".Twinfold.ini.new" + std::to_string(::getpid()));
    MakeFolders(folder);
    std::filesystem::remove(part, error);
    bool made = !error && std::filesystem::copy_file(place.defaults, part, error) && !error;
    if (made) {
        std::filesystem::permissions(
            part, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
        made = ::link(part.c_str(), place.file.c_str()) == 0 || errno == EEXIST;
    }
    std::filesystem::remove(part, error);
    return made ? place.file : place.defaults;
}

std::string GetSettingsFilePath() {
    return PrepareSettingsFile(
        FindSettingsPlace(GetProgramFolder(), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
}
