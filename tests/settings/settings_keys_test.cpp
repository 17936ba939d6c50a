#include "settings/config.h"
#include "settings/settings_keys.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The lines of the first indented block of `text` that starts with the line `first`, without the indent:
// an example file in the README.
std::string IndentedBlock(const std::string& text, const std::string& first) {
    const std::string indent = "    ";
    std::istringstream lines(text);
    std::string line, block;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!inside && line != indent + first)
            continue;
        inside = true;
        if (line.empty())
            block += "\n";
        else if (line.starts_with(indent))
            block += line.substr(indent.size()) + "\n";
        else
            break;
    }
    return block;
}

// What `file` gets wrong about the table's keys: a value that is not the key's default, a key of the
// table's sections that the table does not have, and with `complete` a key of the table it leaves out.
std::vector<std::string> DefaultsProblems(const std::string& file, bool complete) {
    Config config(file);
    std::vector<std::string> problems;
    for (const std::string_view section : {kOptionsSection, kWindowSection}) {
        std::vector<std::string> names, values;
        config.GetSection(std::string(section), names, values);
        for (const std::string& name : names)
            if (std::ranges::none_of(kSettingKeys, [&](const SettingKey& row) {
                    return row.section == section && row.key == name;
                }))
                problems.push_back("unknown key " + std::string(section) + "/" + name);
    }
    for (const SettingKey& row : kSettingKeys) {
        const std::string where = std::string(row.section) + "/" + std::string(row.key);
        const std::string absent = "\x01"
                                   "absent";
        const std::string value = config.GetString(std::string(row.section), std::string(row.key), absent);
        if (value == absent) {
            if (complete)
                problems.push_back("no key " + where);
        } else if (value != row.defaultValue)
            problems.push_back(where + " is " + value + ", its default " + std::string(row.defaultValue));
    }
    return problems;
}

} // namespace

// The README's table of keys is made from the table the program reads by, so a key added to one and
// not the other fails here, with the table to put in.
TEST(SettingKeys, TheReadmeTableIsTheProgramsTable) {
    const std::string readme = ReadFile(SOURCE_FOLDER "/README.md");
    const std::string begin = "<!-- settings keys: begin -->\n";
    const std::string end = "<!-- settings keys: end -->";
    const auto from = readme.find(begin);
    const auto to = readme.find(end);
    ASSERT_NE(from, std::string::npos) << "README.md has no line " << begin;
    ASSERT_NE(to, std::string::npos) << "README.md has no line " << end;
    ASSERT_LT(from, to);
    EXPECT_EQ(readme.substr(from + begin.size(), to - from - begin.size()), SettingKeysMarkdown())
        << "README.md's table of settings keys is not the one of settings/settings_keys.h; between its two "
           "markers it should read:\n"
        << SettingKeysMarkdown();
}

// The example file of the README names every key with its default, and the shipped file gives its keys
// their defaults: a default changed in the program and not there, or a key they name that the program
// does not read, shows.
TEST(SettingKeys, TheExampleAndTheShippedFileSayTheDefaults) {
    TempFolder folder;
    WriteFile(folder.File(), IndentedBlock(ReadFile(SOURCE_FOLDER "/README.md"), "[OPTIONS]"));
    EXPECT_EQ(DefaultsProblems(folder.File(), true), std::vector<std::string>{}) << "README.md's example";
    EXPECT_EQ(DefaultsProblems(SOURCE_FOLDER "/dist/Twinfold.ini", false), std::vector<std::string>{})
        << "dist/Twinfold.ini";
}
