// The program's own pages found beside it.
#include "tests/ui/installed_pages.h"
#include "ui/bundled_files.h"

#include <gtest/gtest.h>

namespace {

// The lookup starts from the program's folder, and the whole path is compared, so finding a page
// of that name elsewhere fails.
TEST(BundledFiles, FoundBesideTheInstalledProgram) {
    InstalledPages pages;
    EXPECT_EQ(FindBundledFile(kUserGuidePage, pages.programFolder),
              pages.folder.File("share/twinfold-aide/guide.html"));
    EXPECT_EQ(FindBundledFile("no-such-page.html", pages.programFolder), "");
}

} // namespace
