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
