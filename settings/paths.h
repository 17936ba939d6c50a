#pragma once

#include <string>
#include <string_view>

// The folder of the running program, without a trailing '/'; "." when it cannot be found.
std::string GetProgramFolder();

// Everything before the last '/' of `path`: "/a/b/prog" gives "/a/b" and "/prog" gives "" (the root);
// "." for a bare name.
std::string GetFolderOf(std::string_view path);

// `file` as a path: an absolute one (starting with '/') unchanged, anything else inside `folder`.
// Backslashes count as separators and runs of separators become one, so "sounds\x.wav" in
// "/opt/twinfold/" is "/opt/twinfold/sounds/x.wav".
std::string ResolvePath(std::string_view folder, std::string_view file);

// Where the settings file lies, and the shipped file that a new one starts as.
struct SettingsPlace {
    std::string file;
    std::string defaults; // empty when nothing is shipped
};

// The settings file of a program in `programFolder`, the first of:
//  1. "Twinfold.ini" beside the program when it exists and this user may write it (a build tree, an
//     install under a prefix of one's own);
//  2. when defaults are shipped, that is "<prefix>/share/twinfold-aide/Twinfold.ini" for a program in
//     "<prefix>/lib/twinfold-aide" or else a file beside the program that this user may not write:
//     the user's own "<config>/twinfold-aide/Twinfold.ini", where <config> is `xdgConfigHome` when
//     that is an absolute path and "<home>/.config" otherwise; with neither, the defaults themselves;
//  3. "Twinfold.ini" beside the program, which the first change creates.
// Null or empty strings count as unset.
SettingsPlace FindSettingsPlace(const std::string& programFolder, const char* xdgConfigHome,
                                const char* home);

// The file to use for `place`: its file, after copying the defaults there (and making its folder) when
// it does not exist yet; the defaults themselves, read only, when that copy cannot be made.
std::string PrepareSettingsFile(const SettingsPlace& place);

// PrepareSettingsFile of FindSettingsPlace for the running program and its environment.
std::string GetSettingsFilePath();
