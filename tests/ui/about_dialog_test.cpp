/*
 * Checks the About box through a real dialog on a temporary installed tree, finding its widgets by
 * object name and clicking them as a user would. A handler set on the opener records each address
 * instead of launching anything, so the links can be compared as strings. The second test reads
 * the label texts and compares font sizes.
 */
#include "tests/ui/installed_pages.h"
#include "ui/about_dialog.h"
#include "ui/url_opener.h"

#include <QFontInfo>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(AboutBox, LinksOpenThePracticeTableAndTheGuidesFeedbackSection) {
    InstalledPages pages;
    std::vector<std::string> opened, status;
    UrlOpener opener([&](const std::string& s) { status.push_back(s); });
    // Returning true reports the address as opened; the test then expects no status message.
    opener.SetHandler([&](const QUrl& url) {
        opened.push_back(url.toString().toStdString());
        return true;
    });
    AboutDialog about(opener, pages.programFolder);
    about.show();
    auto* website = about.findChild<LinkArea*>("websiteLink");
    auto* contact = about.findChild<LinkArea*>("contactLink");
    ASSERT_TRUE(website && contact);
    EXPECT_EQ(website->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(contact->cursor().shape(), Qt::PointingHandCursor);

    // The captions above the areas are plain text: a click there opens nothing.
    for (const char* caption : {"websiteCaption", "contactCaption"}) {
        auto* label = about.findChild<QLabel*>(caption);
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(label, Qt::LeftButton);
    }
    // Checked before the links are clicked, so an entry here could come only from a caption.
    EXPECT_TRUE(opened.empty());

    QTest::mouseClick(website, Qt::LeftButton);
    QTest::mouseClick(contact, Qt::LeftButton);
    // The right click must add nothing: the list below holds two addresses for three clicks.
    QTest::mouseClick(contact, Qt::RightButton);
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "file://" + pages.folder.File("share/twinfold-aide/practice/index.html"),
                          "file://" + pages.folder.File("share/twinfold-aide/guide.html") + "#feedback"}));
    EXPECT_TRUE(status.empty());
}

TEST(AboutBox, ProductLineAndNoticesInTheSmallFont) {
    InstalledPages pages;
    UrlOpener opener([](const std::string&) {});
    AboutDialog about(opener, pages.programFolder);
    bool productLine = false;
    // One label with exactly this text is enough, wherever it sits in the dialog.
    for (auto* label : about.findChildren<QLabel*>())
        productLine = productLine || label->text() == "Twinfold Aide 2.3 - Zorvik version";
    EXPECT_TRUE(productLine);
    // The version is the project's, the one --version prints.
    auto* maker = about.findChild<QLabel*>("makerNotice");
    ASSERT_NE(maker, nullptr);
    EXPECT_TRUE(maker->text().startsWith(QString("Version %1. ").arg(TWINFOLD_PROJECT_VERSION)))
        << maker->text().toStdString();
    for (const char* name : {"copyNotice", "namesNotice"}) {
        auto* notice = about.findChild<QLabel*>(name);
        ASSERT_NE(notice, nullptr);
        EXPECT_FALSE(notice->text().isEmpty());
        // QFontInfo gives the size really in use; QFont's own pixelSize() is -1 for a font set in
        // points.
        EXPECT_LT(QFontInfo(notice->font()).pixelSize(), QFontInfo(about.font()).pixelSize());
    }
}

} // namespace
