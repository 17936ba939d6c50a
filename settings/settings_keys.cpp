/*
 * Builds Markdown text from kSettingKeys in one pass, in row order, with a helper that words each
 * row's kind and range.
 */
#include "settings/settings_keys.h"

namespace {

std::string Values(const SettingKey& row) {
    switch (row.kind) {
    case SettingKind::Flag:
        return "0 or 1 (any other number counts as 1)";
    case SettingKind::Text:
        return "text";
    case SettingKind::Number:
        break;
    }
    // Only numbers get here: PlayTime, open at both ends, gives "a number", and PlaySpeed "held to
    // 200 .. 600000".
    if (row.range.min == kNoRange.min && row.range.max == kNoRange.max)
        return "a number";
    std::string values = "held to " + std::to_string(row.range.min) + " .. " + std::to_string(row.range.max);
    if (row.range.notPositiveIsDefault)
        values += "; 0 or less (or no number) counts as the default";
    return values;
}

} // namespace

std::string SettingKeysMarkdown() {
    std::string table = "| Section | Key | Default | Values | Written by the program | Meaning |\n"
                        "|---|---|---|---|---|---|\n";
    for (const SettingKey& row : kSettingKeys) {
        table += "| `" + std::string(row.section) + "` | `" + std::string(row.key) + "` | ";
        // Two backticks around nothing make no code span, so an empty default is spelled out.
        table += row.defaultValue.empty() ? std::string("(empty)")
                                          : std::string(1, '`').append(row.defaultValue).append(1, '`');
        // The meaning goes in unescaped: a pipe or line break in it would split the table row.
        table += " | " + Values(row) + " | " + (row.written == Written::Yes ? "yes" : "no") + " | " +
                 std::string(row.meaning) + " |\n";
    }
    return table;
}
