#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The settings file as read at one moment: every lookup answers from that one reading, so a caller
// that needs many keys (a whole Settings record) reads and parses the file once.
class ConfigSnapshot {
public:
    // As Config's functions of the same names.
    int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const;
    int GetSection(const std::string& section, std::vector<std::string>& names,
                   std::vector<std::string>& values) const;

private:
    friend class Config;
    struct Parsed;
    std::shared_ptr<const Parsed> m_parsed; // null when there is no file or it cannot be read
};

// Access to the settings file "Twinfold.ini". Every call opens the file anew; nothing is cached. Only
// the first kMaxFileBytes of a file are used: a larger one is read up to there and never rewritten,
// which is said once (per Config and its copies).
// Section and key names compare without regard to case and the first of duplicate keys counts. A
// missing file, section or key reads as the default, and an unreadable or garbled file reads as
// defaults wherever no key can be made out. A write changes only the line of its key (or adds one),
// creates the file if needed, and either replaces the file whole or leaves it as it was; a file that is
// a symbolic link is written in place through it instead, never replaced. A failed write is not
// reported.
class Config {
public:
    // The running program's settings file (GetSettingsFilePath: beside the program, or the user's own
    // copy of the shipped defaults).
    Config();
    explicit Config(std::string filePath);
    virtual ~Config() = default;

    // A settings file is small; this much is plenty, and bounds what a broken file can cost.
    static constexpr std::size_t kMaxFileBytes = 256 * 1024;

    const std::string& GetFilePath() const { return m_filePath; }

    // Reads and parses the file once, in time linear in its size.
    ConfigSnapshot Read() const;

    // The value as an integer: optional blanks and sign, then digits; a value that does not start
    // with a number reads 0, trailing text is ignored ("12abc" reads 12).
    int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
    // The value without surrounding blanks, and without the double quotes around a quoted value.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInt(const std::string& section, const std::string& key, int value);
    // Several keys of one section, in this order, in one rewrite of the file.
    void WriteStrings(const std::string& section,
                      const std::vector<std::pair<std::string, std::string>>& values);

    // The entries of a section in file order, each split at its first "=" into a name (appended to
    // `names`) and a value (appended to `values` at the same index); an entry without "=" is all name
    // with an empty value. Both arrays are emptied first. An entry with neither name nor value (a
    // line holding only "=") ends the list. Returns the number of entries.
    int GetSection(const std::string& section, std::vector<std::string>& names,
                   std::vector<std::string>& values) const;

    // Whether a change could be saved now: the file can be written, and replaced through a new file in
    // its folder (or, while it does not exist, created there); a file that is a link is written where it
    // is. Tried for real, so it holds for any user.
    bool CanSave() const;
    // What keeps a change from being saved: the file itself (read-only, or not ours to write) or its
    // folder.
    enum class SaveBlock { None, File, Folder };
    SaveBlock WhatBlocksSaving() const;

    // Where the notice that the file is too large to be used whole goes: standard error unless set here
    // (nullptr restores it). Setting it also lets the file be noticed again.
    void SetNoticeSink(std::function<void(const std::string&)> sink);

private:
    void NoticeTooLarge() const;

    std::string m_filePath;
    // Shared by copies, which read the same file.
    struct Notice {
        std::mutex lock;
        std::function<void(const std::string&)> sink;
        bool said = false;
    };
    std::shared_ptr<Notice> m_notice = std::make_shared<Notice>();
};

// For the start-up, which says it once on the status line: one sentence when the settings file cannot
// be saved (the program then runs with the values it read, or the defaults), empty when it can.
std::string SettingsSaveProblem(const Config& config);
