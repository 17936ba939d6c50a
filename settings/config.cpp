#include "settings/config.h"

#include "settings/ini_text.h"
#include "settings/paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

// Byte strings as they are, no character set conversion; the implementation is compiled here.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

class FileHandle {
public:
    explicit FileHandle(int fd = -1) : m_fd(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    int Get() const { return m_fd; }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

enum class ReadResult { Read, Missing, Failed };

ReadResult ReadTextFile(const std::string& path, std::string& text) {
    text.clear();
    // Non-blocking so that a pipe in the file's place cannot hang the program.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return ReadResult::Failed;
    std::array<char, 16384> chunk;
    for (;;) {
        const ssize_t count = ::read(file.Get(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return ReadResult::Failed;
        if (count == 0)
            return ReadResult::Read;
        text.append(chunk.data(), static_cast<std::size_t>(count));
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Writes a new file beside the old one and renames it over the old one, so that the file is either
// replaced whole or not touched at all.
void ReplaceFile(const std::string& path, std::string_view contents) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target = path;
    if (fs::is_symlink(target, error)) {
        target = fs::weakly_canonical(target, error);
        if (error)
            return;
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    if (fd < 0)
        return;
    FileHandle file(fd);

    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(file.Get(), old.st_mode & 07777);
    bool written = WriteAll(file.Get(), contents) && ::fsync(file.Get()) == 0;
    written = file.Close() && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0)
        ::unlink(temporary.c_str());
}

std::optional<std::string> FindValue(const std::string& path, const std::string& section,
                                     const std::string& key) {
    std::string text;
    if (ReadTextFile(path, text) != ReadResult::Read)
        return std::nullopt;
    // The library reads across line ends where a line is broken; it gets the lines as the writer sees them.
    text = IniText(text).ToPlainText();
    CSimpleIniA ini(/*a_bIsUtf8=*/false, /*a_bMultiKey=*/true, /*a_bMultiLine=*/false);
    ini.SetQuotes(true);
    if (ini.LoadData(text.data(), text.size()) < 0)
        return std::nullopt;
    // With duplicate keys kept, the lookup finds the first one in the file.
    const char* value =
        ini.GetValue(std::string(TrimBlanks(section)).c_str(), std::string(TrimBlanks(key)).c_str(), nullptr);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

int ParseProfileInt(std::string_view text, int defaultValue) {
    // Windows takes a key with an empty value for an absent one.
    if (text.empty())
        return defaultValue;
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return 0;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    // Digits beyond 32 bits wrap around, as they do on Windows.
    std::uint32_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return static_cast<int>(negative ? 0u - number : number);
}

} // namespace

CConfig::CConfig() : m_filePath(ResolvePath(GetProgramFolder(), "Twinfold.ini")) {}

CConfig::CConfig(std::string filePath) : m_filePath(std::move(filePath)) {}

int CConfig::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
    const auto value = FindValue(m_filePath, section, key);
    return value ? ParseProfileInt(*value, defaultValue) : defaultValue;
}

std::string CConfig::GetString(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const {
    return FindValue(m_filePath, section, key).value_or(defaultValue);
}

void CConfig::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    std::string text;
    const auto read = ReadTextFile(m_filePath, text);
    // A file that exists but cannot be read must not be replaced by one that holds only this key.
    if (read == ReadResult::Failed)
        return;
    IniText ini(text);
    if (!ini.SetValue(section, key, value))
        return;
    const std::string updated = ini.ToString();
    if (read == ReadResult::Read && updated == text)
        return;
    ReplaceFile(m_filePath, updated);
}

void CConfig::WriteInt(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

int CConfig::GetSection(const std::string& section, std::vector<std::string>& names,
                        std::vector<std::string>& values) const {
    names.clear();
    values.clear();
    std::string text;
    if (ReadTextFile(m_filePath, text) != ReadResult::Read)
        return 0;
    for (auto& entry : IniText(text).GetEntries(section)) {
        if (entry.name.empty() && entry.value.empty())
            break;
        names.push_back(std::move(entry.name));
        values.push_back(std::move(entry.value));
    }
    return static_cast<int>(names.size());
}

bool CConfig::CanSave() const {
    FileHandle existing(::open(m_filePath.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (existing.Get() < 0 && errno != ENOENT)
        return false;
    // Saving replaces the file through a new one beside it, so the folder must take a new file too.
    const std::string probe =
        ResolvePath(GetFolderOf(m_filePath), ".Twinfold.ini.probe" + std::to_string(::getpid()));
    FileHandle created(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (created.Get() < 0)
        return false;
    ::unlink(probe.c_str());
    return true;
}

std::string SettingsSaveProblem(const CConfig& config) {
    if (config.CanSave())
        return {};
    return "Settings cannot be saved: " + GetFolderOf(config.GetFilePath()) +
           " is not writable, so changes last until the program ends.";
}
