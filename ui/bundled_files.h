#pragma once

#include <string>

// The pages the program ships: the practice table and the user guide. Installed, they lie in
// <prefix>/share/twinfold-aide beside the program's folder <prefix>/lib/twinfold-aide; in the build
// tree, in <build>/share/twinfold-aide. Plain C++, no toolkit.

// The full path of `relative` inside the first of those folders that holds it; empty when none does.
std::string FindBundledFile(const std::string& relative, const std::string& programFolder);

// The two pages, relative to that folder.
inline constexpr const char* kPracticeTablePage = "practice/index.html";
inline constexpr const char* kUserGuidePage = "guide.html";
// The user guide's section for questions and wishes (Request a feature, the About box's contact link).
inline constexpr const char* kFeedbackSection = "feedback";
