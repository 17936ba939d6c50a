#include "settings/config.h"

#include "settings/ini_text.h"
#include "settings/paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <mutex>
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

// Reads at most kMaxFileBytes; `whole` tells whether that was all of the file.
ReadResult ReadTextFile(const std::string& path, std::string& text, bool& whole) {
    text.clear();
    whole = true;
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
        if (text.size() > Config::kMaxFileBytes) {
            text.resize(Config::kMaxFileBytes);
            whole = false;
            return ReadResult::Read;
        }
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

// Whether the file may be written: one the user made read-only, or one of another user's that only the
// folder's permissions would let us replace, is left alone, whoever runs the program.
bool MayWrite(const std::string& path, const struct stat& status) {
    return (status.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

bool IsLink(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A settings file that is a link is the user's arrangement: the file it names is written where it is,
// as the same file with its mode and owner, and nothing is made beside it. Should the write fail part
// way, the old text goes back.
void WriteThroughLink(const std::string& path, std::string_view contents, std::string_view old) {
    FileHandle file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        !MayWrite(path, status))
        return;
    const auto put = [&](std::string_view text) {
        return ::lseek(file.Get(), 0, SEEK_SET) == 0 && WriteAll(file.Get(), text) &&
               ::ftruncate(file.Get(), static_cast<off_t>(text.size())) == 0 && ::fsync(file.Get()) == 0;
    };
    if (!put(contents))
        put(old);
}

// Writes a new file beside the old one and renames it over the old one, so that the file is either
// replaced whole or not touched at all. A replaced file keeps its mode, and its owner where this
// process may give it.
void ReplaceFile(const std::string& path, std::string_view contents, std::string_view old) {
    if (IsLink(path))
        return WriteThroughLink(path, contents, old);
    const std::string& target = path;
    struct stat oldStatus {};
    const bool exists = ::stat(target.c_str(), &oldStatus) == 0;
    if (exists && !MayWrite(target, oldStatus))
        return;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    if (fd < 0)
        return;
    FileHandle file(fd);

    if (exists) {
        ::fchmod(file.Get(), oldStatus.st_mode & 07777);
        // Only a privileged process may give the file away; for anyone else it stays theirs anyway.
        if (::fchown(file.Get(), oldStatus.st_uid, oldStatus.st_gid) != 0 && errno != EPERM) {
            ::unlink(temporary.c_str());
            return;
        }
    }
    bool written = WriteAll(file.Get(), contents) && ::fsync(file.Get()) == 0;
    written = file.Close() && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0)
        ::unlink(temporary.c_str());
}

// The value as the file must hold it to read back unchanged: the reader drops blanks around a value
// and one pair of double quotes around it, so a value that has either is written inside quotes. Only
// its first line is kept, as a line break would end it.
std::string ValueAsWritten(std::string_view value) {
    using namespace std::string_view_literals;
    value = value.substr(0, value.find_first_of("\r\n\0"sv));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (!value.empty() && (blank(value.front()) || blank(value.back()) || quoted))
        return std::string(1, '"').append(value).append(1, '"');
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

struct ConfigSnapshot::Parsed {
    std::string text; // the file's text as read, for its sections' entries
    CSimpleIniA ini{/*a_bIsUtf8=*/false, /*a_bMultiKey=*/true, /*a_bMultiLine=*/false};
};

int ConfigSnapshot::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
    const char* value = m_parsed ? m_parsed->ini.GetValue(std::string(TrimBlanks(section)).c_str(),
                                                          std::string(TrimBlanks(key)).c_str(), nullptr)
                                 : nullptr;
    return value ? ParseProfileInt(value, defaultValue) : defaultValue;
}

std::string ConfigSnapshot::GetString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue) const {
    // With duplicate keys kept, the lookup finds the first one in the file.
    const char* value = m_parsed ? m_parsed->ini.GetValue(std::string(TrimBlanks(section)).c_str(),
                                                          std::string(TrimBlanks(key)).c_str(), nullptr)
                                 : nullptr;
    return value ? std::string(value) : defaultValue;
}

int ConfigSnapshot::GetSection(const std::string& section, std::vector<std::string>& names,
                               std::vector<std::string>& values) const {
    names.clear();
    values.clear();
    if (!m_parsed)
        return 0;
    for (auto& entry : IniText(m_parsed->text).GetEntries(section)) {
        if (entry.name.empty() && entry.value.empty())
            break;
        names.push_back(std::move(entry.name));
        values.push_back(std::move(entry.value));
    }
    return static_cast<int>(names.size());
}

void Config::SetNoticeSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(m_notice->lock);
    m_notice->sink = std::move(sink);
    m_notice->said = false;
}

void Config::NoticeTooLarge() const {
    std::lock_guard lock(m_notice->lock);
    if (m_notice->said)
        return;
    m_notice->said = true;
    const std::string text = "settings file " + m_filePath + " is larger than " +
                             std::to_string(kMaxFileBytes / 1024) + " KiB: only its first " +
                             std::to_string(kMaxFileBytes / 1024) +
                             " KiB are read, and it is never rewritten";
    if (m_notice->sink)
        m_notice->sink(text);
    else
        std::cerr << "twinfold-aide: " << text << '\n';
}

Config::Config() : m_filePath(GetSettingsFilePath()) {}

Config::Config(std::string filePath) : m_filePath(std::move(filePath)) {}

ConfigSnapshot Config::Read() const {
    ConfigSnapshot file;
    auto parsed = std::make_shared<ConfigSnapshot::Parsed>();
    bool whole = true;
    if (ReadTextFile(m_filePath, parsed->text, whole) != ReadResult::Read)
        return file;
    if (!whole)
        NoticeTooLarge();
    // The library reads across line ends where a line is broken; it gets the lines as the writer sees them.
    const std::string plain = PlainIniText(parsed->text);
    parsed->ini.SetQuotes(true);
    if (parsed->ini.LoadData(plain.data(), plain.size()) < 0)
        return file;
    file.m_parsed = std::move(parsed);
    return file;
}

int Config::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
    return Read().GetInt(section, key, defaultValue);
}

std::string Config::GetString(const std::string& section, const std::string& key,
                              const std::string& defaultValue) const {
    return Read().GetString(section, key, defaultValue);
}

void Config::WriteStrings(const std::string& section,
                          const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text;
    bool whole = true;
    const auto read = ReadTextFile(m_filePath, text, whole);
    if (!whole)
        NoticeTooLarge();
    // A file that exists but cannot be read must not be replaced by one that holds only these keys, nor
    // one too large to read whole by its first part.
    if (read == ReadResult::Failed || !whole)
        return;
    IniText ini(text);
    bool changed = false;
    for (const auto& [key, value] : values)
        changed = ini.SetValue(section, key, ValueAsWritten(value)) || changed;
    if (!changed)
        return;
    const std::string updated = ini.ToString();
    if (read == ReadResult::Read && updated == text)
        return;
    ReplaceFile(m_filePath, updated, text);
}

void Config::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    WriteStrings(section, {{key, value}});
}

void Config::WriteInt(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

int Config::GetSection(const std::string& section, std::vector<std::string>& names,
                       std::vector<std::string>& values) const {
    return Read().GetSection(section, names, values);
}

Config::SaveBlock Config::WhatBlocksSaving() const {
    struct stat status {};
    const bool exists = ::stat(m_filePath.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return SaveBlock::Folder;
    const auto fileWritable = [&] {
        FileHandle existing(::open(m_filePath.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
        return existing.Get() >= 0 && MayWrite(m_filePath, status);
    };
    // A link's file is written where it is: its folder does not matter.
    if (exists && IsLink(m_filePath))
        return fileWritable() ? SaveBlock::None : SaveBlock::File;
    // Saving replaces the file through a new one beside it, so the folder must take a new file too.
    const std::string probe =
        ResolvePath(GetFolderOf(m_filePath), ".Twinfold.ini.probe" + std::to_string(::getpid()));
    FileHandle created(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (created.Get() < 0)
        return SaveBlock::Folder;
    ::unlink(probe.c_str());
    return exists && !fileWritable() ? SaveBlock::File : SaveBlock::None;
}

bool Config::CanSave() const {
    return WhatBlocksSaving() == SaveBlock::None;
}

std::string SettingsSaveProblem(const Config& config) {
    switch (config.WhatBlocksSaving()) {
    case Config::SaveBlock::None:
        return {};
    case Config::SaveBlock::File:
        return "Settings cannot be saved: " + config.GetFilePath() +
               " is read-only, so changes last until the program ends.";
    case Config::SaveBlock::Folder:
        break;
    }
    return "Settings cannot be saved: " + GetFolderOf(config.GetFilePath()) +
           " is not writable, so changes last until the program ends.";
}
