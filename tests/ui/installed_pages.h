#pragma once

#include "support/temp_folder.h"

#include <filesystem>
#include <string>

// A program installed under a prefix: <prefix>/lib/twinfold-aide holds the program, <prefix>/share
// the pages.
struct InstalledPages {
    InstalledPages() {
        WriteFile(folder.File("share/twinfold-aide/practice/index.html"), "<html></html>");
        WriteFile(folder.File("share/twinfold-aide/guide.html"), "<html></html>");
        std::filesystem::create_directories(programFolder);
    }
    TempFolder folder;
    std::string programFolder = folder.File("lib/twinfold-aide");
};
