/*
 * Tests what an address opener passes on and what it refuses, without starting a desktop program.
 * A handler records each URL it is given and returns a chosen result, while a second callback
 * records the sentences meant for the user. Both write into an Opened owned by the test, which
 * then compares what was handed on with what was reported.
 */
#include "support/temp_folder.h"
#include "ui/url_opener.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Opened {
    std::vector<std::string> urls;
    std::vector<std::string> status;
};

// Both lambdas keep a reference to `opened`, so it must be declared before the opener and outlive
// it. `handlerSucceeds` is copied.
UrlOpener RecordingOpener(Opened& opened, bool handlerSucceeds = true) {
    UrlOpener opener([&opened](const std::string& text) { opened.status.push_back(text); });
    opener.SetHandler([&opened, handlerSucceeds](const QUrl& url) {
        opened.urls.push_back(url.toString().toStdString());
        return handlerSucceeds;
    });
    return opener;
}

TEST(UrlOpener, HandsWebAddressesToTheDesktopAndSaysOnceWhyOthersAreNot) {
    Opened opened;
    UrlOpener opener = RecordingOpener(opened);
    EXPECT_TRUE(opener.OpenWebAddress(" https://games.example.com/room?id=3 "));
    EXPECT_FALSE(opener.OpenWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(opener.OpenWebAddress(""));
    EXPECT_EQ(opened.urls, std::vector<std::string>{"https://games.example.com/room?id=3"});
    ASSERT_EQ(opened.status.size(), 2u); // one sentence per refused address
    EXPECT_NE(opened.status[0].find("file:///etc/passwd"), std::string::npos);
}

TEST(UrlOpener, ADesktopWithoutABrowserIsSaidToo) {
    Opened opened;
    // The address itself is acceptable here; just the handler's false makes the call fail.
    UrlOpener opener = RecordingOpener(opened, false);
    EXPECT_FALSE(opener.OpenWebAddress("https://games.example.com/"));
    EXPECT_EQ(opened.status,
              std::vector<std::string>{"Not opened: the desktop has no web browser for the address."});
}

TEST(UrlOpener, OwnPagesOpenAsLocalFilesWithTheirSection) {
    TempFolder folder;
    WriteFile(folder.File("guide.html"), "<html></html>");
    Opened opened;
    UrlOpener opener = RecordingOpener(opened);
    EXPECT_TRUE(opener.OpenOwnPage(folder.File("guide.html"), "feedback"));
    EXPECT_FALSE(opener.OpenOwnPage(folder.File("missing.html")));
    EXPECT_FALSE(opener.OpenOwnPage(""));
    // The missing file and the empty path add no URL; each adds a status sentence instead, hence
    // the 2 below.
    EXPECT_EQ(opened.urls, std::vector<std::string>{"file://" + folder.File("guide.html") + "#feedback"});
    EXPECT_EQ(opened.status.size(), 2u);

    // The bug report's folder.
    EXPECT_TRUE(opener.OpenLocalFolder(folder.Path().string()));
    EXPECT_FALSE(opener.OpenLocalFolder(folder.File("guide.html")));
    EXPECT_EQ(opened.urls.back(), "file://" + folder.Path().string());
    EXPECT_EQ(opened.status.back(), "Not opened: " + folder.File("guide.html") + " is not a folder.");
}

} // namespace
