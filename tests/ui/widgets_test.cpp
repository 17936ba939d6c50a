// The widgets on Qt's offscreen platform: the pixels of the board view, the skinned client area and its
// status panes, the picture buttons' faces, the main window's forms and size, and what a screen reader
// finds in it.
#include "base/pictures.h"
#include "support/positions.h"
#include "tests/ui/controller_fixture.h"
#include "ui/board_reading.h"
#include "ui/board_view.h"
#include "ui/main_window.h"
#include "ui/skin_panel.h"
#include "ui/skin_pictures.h"
#include "ui/window_layout.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Rows 0..3 left and right: an 8-card left pile in row 0, an 8-card right pile in row 1, a selected 7
// alone in row 2 on the left. The left (available) cell is empty, the right one absent.
constexpr const char* kPosition = "23456789/-/-/TJQK2345/7*/-/-/- x. A2 0";

QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// True when `image` shows `picture` with its top-left at (x, y), ignoring the picture's transparent
// pixels.
bool Shows(const QImage& image, const QImage& picture, int x, int y) {
    // A null picture has no pixels, so the loops do not run and the answer is true. A caller that
    // could get one must check first, as the marker test does.
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px) {
            const QRgb p = picture.pixel(px, py);
            // An RGB32 image reports alpha 0xFF for its pixels, so the picture's colour is given
            // the same alpha before the two are compared.
            if (qAlpha(p) != 0 && image.pixel(x + px, y + py) != (p | 0xFF000000u))
                return false;
        }
    return true;
}

// `image` is `reference` in the rectangle.
bool SameIn(const QImage& image, const QImage& reference, const QRect& r) {
    // QImage's equality also compares the format, so both images must have the same one;
    // BoardViewTest::Grab sees to that for the board tests.
    return image.copy(r) == reference.copy(r);
}

// Holds one view of fixed size and a snapshot of kPosition, which a test changes before it draws.
// Grab hands a snapshot to the view and reads the pixels back; Background draws an empty snapshot,
// the reference for places where no card may show. The coordinates in the tests are pixels of this
// view.
class BoardViewTest : public ::testing::Test {
protected:
    BoardViewTest() {
        snapshot.drawBoard = true;
        snapshot.position = ParseOrFail(kPosition);
        view.resize(231, 151);
    }

    QImage Grab(const SessionSnapshot& s) {
        view.SetSnapshot(s);
        // One common format makes grabs comparable with == and gives the opaque alpha that Shows
        // expects.
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Leaves the view holding the empty snapshot. Images grabbed earlier stay as they were, so a
    // test may take the board first and the background after it.
    QImage Background() {
        SessionSnapshot none;
        return Grab(none);
    }

    BoardView view;
    SessionSnapshot snapshot;
    // The face of an unselected card, checked at points where no glyph lies.
    const QColor kOrange{245, 138, 80};
};

// The top card of a pile has a fixed place and the cards below it reach outward in steps of 12
// pixels: the left pile of 8 starts at 86 - 7 * 12 = 2, the right one at 124 + 7 * 12 = 208. Rows
// are 16 pixels apart, at 40, 56 and 72.
TEST_F(BoardViewTest, PilesStockAndCellsWhereTheLayoutPutsThem) {
    const QImage image = Grab(snapshot);
    const QImage background = Background();
    // On a scaled screen the grab would be larger than the view, and the coordinates below would
    // point at the wrong pixels.
    ASSERT_EQ(image.size(), QSize(231, 151));

    // The left pile of 8 in row 0 runs from x 2 to its top card at 86.
    EXPECT_EQ(At(image, 2, 40), QColor(Qt::black));
    EXPECT_EQ(At(image, 1, 40), At(background, 1, 40));
    // A card is 16 pixels wide: offset 15 is its black edge and offset 16 is background again.
    EXPECT_EQ(At(image, 86 + 15, 40), QColor(Qt::black)) << "the top card's right edge";
    EXPECT_EQ(At(image, 86 + 16, 40), At(background, 86 + 16, 40));
    // The glyph takes offsets 3 to 13 across and 3 to 15 down, so (8, 20) lies below it on the
    // plain face.
    EXPECT_EQ(At(image, 86 + 8, 40 + 20), kOrange);
    // The right pile of 8 in row 1 runs from x 208 to its top card at 124.
    EXPECT_EQ(At(image, 208 + 15, 56), QColor(Qt::black));
    EXPECT_EQ(At(image, 208 + 16, 56), At(background, 208 + 16, 56));
    EXPECT_EQ(At(image, 124, 56), QColor(Qt::black));
    EXPECT_EQ(At(image, 123, 56), At(background, 123, 56));
    // Each card covers part of the one before: the glyph of the top card shows whole.
    EXPECT_TRUE(Shows(image, SkinPicture(picture::kCardGlyphs).copy(8 * 11, 0, 11, 13), 86 + 3, 40 + 3))
        << "rank 9 of row 0's top";
    // The glyph strip holds one 11 by 13 picture per rank, beginning with the ace: rank 5 is
    // column 4, from x = 44, just as rank 9 above is column 8, from x = 88.
    EXPECT_TRUE(Shows(image, SkinPicture(picture::kCardGlyphs).copy(4 * 11, 0, 11, 13), 124 + 3, 56 + 3))
        << "rank 5 of row 1's top";
    // The stock: two cards, the top one at 96 in row 117.
    EXPECT_EQ(At(image, 96, 117), QColor(Qt::black));
    // The position writes the stock as A2 with the 2 on top, which is column 1 of the strip, from
    // x = 11.
    EXPECT_TRUE(Shows(image, SkinPicture(picture::kCardGlyphs).copy(1 * 11, 0, 11, 13), 96 + 3, 117 + 3));
    // The available empty cell shows a blank face; the absent one nothing.
    EXPECT_EQ(At(image, 86, 2), QColor(Qt::black));
    // These 11 by 13 pixels are where a glyph would lie on a card at (86, 2). ASSERT stops at the
    // first wrong pixel instead of reporting up to 143 of them.
    for (int y = 5; y < 18; ++y) // no glyph

        for (int x = 89; x < 100; ++x)
            ASSERT_EQ(At(image, x, y), kOrange) << x << "," << y;
    EXPECT_TRUE(SameIn(image, background, QRect(105, 2, 16, 28))) << "the absent cell";
}

TEST_F(BoardViewTest, ASelectedCardIsWhiteWithARedGlyph) {
    const QImage image = Grab(snapshot);
    // A single card lies where the top card of the pile of 8 lies, at x 86; row 2 is at 40 + 2 *
    // 16 = 72.
    const int x = 86, y = 72; // the selected 7 alone in row 2
    EXPECT_EQ(At(image, x + 8, y + 20), QColor(Qt::white));
    EXPECT_TRUE(
        Shows(image, SkinPicture(picture::kCardGlyphsSelected).copy(6 * 11, 0, 11, 13), x + 3, y + 3));
    // The plain glyph must not match as well. If the two strips were alike for the 7, the check
    // above would say nothing about which one was drawn.
    EXPECT_FALSE(Shows(image, SkinPicture(picture::kCardGlyphs).copy(6 * 11, 0, 11, 13), x + 3, y + 3));
    for (const QPoint corner :
         {QPoint(x + 2, y + 2), QPoint(x + 14, y + 2), QPoint(x + 14, y + 25), QPoint(x + 2, y + 25)})
        EXPECT_EQ(At(image, corner.x(), corner.y()), QColor(Qt::black)) << "rounded corner";

    // Just the flag changes, on the same card in the same view, so the differences in colour and
    // glyph below come from the selection alone.
    snapshot.position.state.Pile(0, 2).GetAt(0).selected = false;
    const QImage plain = Grab(snapshot);
    EXPECT_EQ(At(plain, x + 8, y + 20), kOrange);
    EXPECT_TRUE(Shows(plain, SkinPicture(picture::kCardGlyphs).copy(6 * 11, 0, 11, 13), x + 3, y + 3));
}

TEST_F(BoardViewTest, MarkersOnlyWhileAutoplayIsOffAndTheHintStands) {
    snapshot.showHint = true;
    snapshot.hint = Move{0, 0, 0, 1, 1}; // left pile of row 0 onto the right pile of row 1
    const QImage& from = TransparentSkinPicture(picture::kHintFromMarker);
    const QImage& to = TransparentSkinPicture(picture::kHintToMarker);
    // Shows answers true for a null picture, so a marker that failed to load would otherwise pass
    // as drawn.
    ASSERT_FALSE(from.isNull() || to.isNull());

    const QImage marked = Grab(snapshot);
    // The markers are placed from the top cards of the two piles: this one at (86 - 2, 40 - 4),
    // the other at (124 - 3, 56 + 2).
    EXPECT_TRUE(Shows(marked, from, 84, 36));
    EXPECT_TRUE(Shows(marked, to, 121, 58));

    SessionSnapshot plainSnapshot = snapshot;
    plainSnapshot.showHint = false;
    const QImage plain = Grab(plainSnapshot);
    // The same area without the hint must look different, or the checks above could be met by the
    // cards themselves.
    EXPECT_FALSE(SameIn(marked, plain, QRect(84, 36, 23, 23)));

    SessionSnapshot autoplay = snapshot;
    autoplay.autoplay = true;
    // The whole view is compared, so autoplay may not change any other pixel of the board either.
    EXPECT_EQ(Grab(autoplay), plain) << "no markers during autoplay";
    SessionSnapshot cleared = snapshot;
    // showHint stays true: the flag without a move must draw no marker.
    cleared.hint.reset();
    EXPECT_EQ(Grab(cleared), plain) << "no markers after ClearHint";
}

TEST_F(BoardViewTest, TheScreenPictureWinsOverTheBoard) {
    ASSERT_TRUE(snapshot.screenPicture.LoadFromResource(picture::kOkButton));
    snapshot.showScreenPicture = true;
    const QImage image = Grab(snapshot);
    const QImage background = Background();
    EXPECT_EQ(At(image, 0, 0), QColor(217, 199, 117));
    // The board test finds the black left edge of row 0's pile at this point, so the fill colour
    // here shows that the cards were not drawn.
    EXPECT_EQ(At(image, 2, 40), QColor(217, 199, 117)) << "no card of the board";
    EXPECT_EQ(At(image, 230, 150), At(background, 230, 150)) << "the last column and row are not filled";
    const QImage button = ToTransparentImage(snapshot.screenPicture);
    EXPECT_TRUE(Shows(image, button, 60, 40));

    // The test sets no move of its own. Over a screen picture the marker is placed from the
    // picture's size, not from a pile.
    snapshot.showHint = true;
    // The button is drawn at (60, 40), so its middle is at (60 + width / 2, 40 + height / 2). The
    // marker's top-left lies 4 pixels to the left of that and 2 below it.
    EXPECT_TRUE(Shows(Grab(snapshot), TransparentSkinPicture(picture::kHintToMarker), button.width() / 2 + 56,
                      button.height() / 2 + 42))
        << "the red marker points at the button";
}

// --- the skinned client area and its buttons ---

TEST(SkinDialog, StatusPanesAlongTheBottomEdge) {
    SkinPanel skin(picture::kBackground);
    skin.resize(227, 100);
    QApplication::sendPostedEvents();
    skin.grab(); // lays the dialog out as a paint would
    // Both corner points belong to the rectangle: this pane is 166 - 9 + 1 = 158 pixels wide, and
    // the next is 226 - 180 + 1 = 47, ending at the panel's last column. With a height of 100 they
    // begin at 100 - 14 = 86.
    EXPECT_EQ(skin.StatusRect(0), QRect(QPoint(9, 86), QPoint(166, 97)));
    EXPECT_EQ(skin.StatusRect(1), QRect(QPoint(180, 86), QPoint(226, 97)));
    EXPECT_TRUE(skin.SetStatusText(1, "00:00:07", false));
    // There are just panes 0 and 1; for pane 2 the call answers false.
    EXPECT_FALSE(skin.SetStatusText(2, "nowhere", true));
    EXPECT_EQ(skin.StatusText(1), "00:00:07");
    // 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11. Set in pixels, the size does not
    // grow with the screen's resolution.
    EXPECT_EQ(skin.StatusFont().pixelSize(), 11) << "8 points at 96 dpi, whatever the screen";
    EXPECT_EQ(skin.StatusFont().weight(), QFont::Thin);
}

TEST(SkinDialog, TheTextIsDrawnInThePanesOnly) {
    SkinPanel skin(picture::kBackground);
    for (PictureButton* b :
         {&skin.m_startButton, &skin.m_playHintButton, &skin.m_showHintButton, &skin.m_collapseButton})
        b->hide();
    skin.resize(225, 214);
    // Taken before any text is set, so that a difference from the second grab is the text's doing.
    const QImage empty = skin.grab().toImage();
    skin.SetStatusText(0, "Monitoring game...", true);
    skin.SetStatusText(1, "12:34:56", true);
    const QImage text = skin.grab().toImage();
    const QRect panes = skin.StatusRect(0).united(skin.StatusRect(1));
    int changed = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (text.pixel(x, y) != empty.pixel(x, y)) {
                ++changed;
                ASSERT_TRUE(panes.contains(x, y)) << x << "," << y;
                const QColor c = text.pixelColor(x, y);
                // Glyph edges may blend with the strip, so the ink has no single colour to test
                // for. That blue does not rise holds for full ink and for blended pixels alike.
                ASSERT_LE(c.blue(), empty.pixelColor(x, y).blue()) << "ink darker than the strip";
            }
    // The loop checks nothing when the two grabs are equal, so this count is what proves that text
    // was drawn at all.
    EXPECT_GT(changed, 20);
}

// The clock pane is 47 pixels wide: a face wider than Arial (the desktop's usual fallback for it) would
// cut the clock's last digits off at the window's edge.
TEST(SkinDialog, TheClockFitsItsPane) {
    SkinPanel skin(picture::kBackground);
    skin.resize(227, 215);
    // Grabbed for its effect only: the layout must have run before StatusRect is asked for the
    // pane's width.
    skin.grab();
    // Measured with the font the system really supplies. On failure the message names that family
    // through QFontInfo, since it can differ from the one requested.
    const QFontMetrics metrics(skin.StatusFont());
    EXPECT_LE(metrics.horizontalAdvance("00:00:00"), skin.StatusRect(1).width())
        << "the status face is " << QFontInfo(skin.StatusFont()).family().toStdString();
}

// Collapsing takes 145 rows off the top, so row y of the panel shows row y + 145 of the
// background: row 50 shows row 195. The rows tested stop at 50 because the status panes begin at
// 69 - 14 = 55.
TEST(SkinDialog, CollapsedItShowsTheBackgroundFromRow145) {
    SkinPanel skin(picture::kBackground);
    for (PictureButton* b :
         {&skin.m_startButton, &skin.m_playHintButton, &skin.m_showHintButton, &skin.m_collapseButton})
        b->hide();
    skin.SetExpanded(false, window_layout::kCollapseDelta);
    skin.resize(225, 214 - window_layout::kCollapseDelta);
    const QImage image = skin.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& background = SkinPicture(picture::kBackground);
    for (int row : {0, 10, 50})
        for (int x = 0; x < 225; ++x)
            ASSERT_EQ(image.pixel(x, row), background.pixel(x, row + 145)) << x << "," << row;
}

TEST(SkinDialog, AWiderTallerAreaContinuesTheBackgroundsEdges) {
    const QImage& background = SkinPicture(picture::kBackground);
    // The background is 227 by 215, so its last column is 226 and its last row 214. A pixel beyond
    // them repeats the nearest edge pixel: (232, 259) takes (226, 214), and (10, 240) takes (10,
    // 214).
    const QImage grown = Extended(background, QSize(233, 260));
    EXPECT_EQ(grown.pixel(232, 259), background.pixel(226, 214));
    EXPECT_EQ(grown.pixel(230, 100), background.pixel(226, 100));
    EXPECT_EQ(grown.pixel(10, 240), background.pixel(10, 214));
    // The original area must be unchanged. The conversion is needed because images of different
    // formats compare unequal even when they look the same.
    EXPECT_EQ(grown.copy(0, 0, 227, 215), background.convertToFormat(grown.format()));
}

TEST(BitmapBtn, PressedOverHoverOverDisabledOverNormal) {
    PictureButton button;
    // The normal and hover faces are the same picture here, so CurrentFace cannot tell them apart;
    // IsHovered is asked instead.
    button.SetImages(picture::kStartFace, picture::kStartFace, picture::kStartFacePressed,
                     picture::kStartFaceDisabled);
    EXPECT_EQ(button.CurrentFace(), SkinPicture(picture::kStartFace));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);

    // Sent by hand because no real pointer moves over the button during the test.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.IsHovered());
    // setDown changes the pressed state without a click, so no clicked signal is sent.
    button.setDown(true);
    EXPECT_EQ(button.CurrentFace(), SkinPicture(picture::kStartFacePressed)) << "pressed wins over hover";
    button.setDown(false);

    // No leave event has come, so it is the disabling itself that must end the hover.
    button.setEnabled(false);
    EXPECT_FALSE(button.IsHovered()) << "a disabled button is not lit";
    EXPECT_EQ(button.CurrentFace(), SkinPicture(picture::kStartFaceDisabled));
    // A pointer that enters while the button is disabled must not change the face either.
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.CurrentFace(), SkinPicture(picture::kStartFaceDisabled));

    button.setEnabled(true);
    // The faces are exchanged on a living button, and the new set must take effect at once.
    button.SetImages(picture::kStopFace, picture::kStopFace, picture::kStopFacePressed,
                     picture::kStopFaceDisabled);
    EXPECT_EQ(button.CurrentFace(), SkinPicture(picture::kStopFace));
    const QImage painted = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // This is the size the main window gives its buttons. The expected image is a crop of the
    // face, so a face scaled to fit would differ from it.
    button.resize(69, 19);
    EXPECT_EQ(button.grab().toImage().convertToFormat(QImage::Format_RGB32),
              SkinPicture(picture::kStopFace).copy(0, 0, 69, 19))
        << "the face from its top-left, not stretched";
    EXPECT_FALSE(painted.isNull());
}

// --- the main window ---

class MainWindowTest : public ::testing::Test {
protected:
    // The settings text must be in the file before the window is built, as the window starts from
    // it. The window also works on the fixture's desktop; tests keep the window as a local, so it
    // is gone before the fixture's members are.
    std::unique_ptr<MainWindow> OpenWindow(const std::string& settingsText = "") {
        settings.Write(settingsText);
        return std::make_unique<MainWindow>(desktop, MainController::Options{},
                                            std::make_unique<Config>(settings.config.GetFilePath()));
    }
    static QRect Geometry(const PictureButton& b) { return b.geometry(); }

    FakeDesktop desktop;
    TempSettings settings;
};

TEST_F(MainWindowTest, ExpandedAndCollapsedForms) {
    const auto window = OpenWindow();
    SkinPanel& skin = window->Skin();
    // The menu bar's height depends on the font in use, so it is measured here and not written as
    // a number.
    const int menu = window->menuBar()->sizeHint().height();
    EXPECT_EQ(window->size(), QSize(225, 214 + menu)) << "the template's size at 96 dpi";
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed";
    EXPECT_EQ(window->windowTitle(), "Twinfold Aide 2.3 - Zorvik Version");
    EXPECT_EQ(Geometry(skin.m_startButton), QRect(127, 152, 69, 19));
    EXPECT_EQ(Geometry(skin.m_collapseButton), QRect(127, 177, 69, 19));
    EXPECT_EQ(window->View().geometry(), QRect(0, 0, 231, 151));
    EXPECT_EQ(skin.StatusText(0), "Game Not Found");
    EXPECT_FALSE(skin.m_startButton.isEnabled()) << "until a game window is known";
    EXPECT_EQ(skin.m_startButton.text(), "Start");
    // The ticker ends at the client area's last row: 200 + 14 = 214.
    EXPECT_EQ(skin.TickerRect(), QRect(140, 200, 83, 14));

    skin.m_collapseButton.click();
    EXPECT_EQ(window->size(), QSize(225, 214 - 145 + menu));
    // isHidden is asked, not isVisible: the window itself has not been shown, so isVisible would
    // be false for the view in either form.
    EXPECT_TRUE(window->View().isHidden());
    // The controls move up by the 145 rows that are taken away: the buttons from 152 to 7, and the
    // ticker from 200 to 55.
    EXPECT_EQ(Geometry(skin.m_startButton), QRect(127, 7, 69, 19));
    EXPECT_EQ(Geometry(skin.m_showHintButton), QRect(27, 7, 69, 19));
    EXPECT_EQ(skin.m_collapseButton.text(), "Expand");
    EXPECT_EQ(skin.m_collapseButton.CurrentFace(), SkinPicture(picture::kExpandFace));
    EXPECT_EQ(skin.TickerRect(), QRect(140, 55, 83, 14));
    // The new form is in the settings file while the window is still open; it does not wait for
    // the window to close.
    EXPECT_NE(settings.Read().find("EXPANDED=0"), std::string::npos);

    skin.m_collapseButton.click();
    EXPECT_EQ(window->size(), QSize(225, 214 + menu));
    EXPECT_FALSE(window->View().isHidden());
}

TEST_F(MainWindowTest, OpensCollapsedAsTheSettingsFileSays) {
    const auto window = OpenWindow("[WINDOW]\nEXPANDED=0\n");
    // No button is clicked here: the height must already be the collapsed one when the constructor
    // returns.
    EXPECT_EQ(window->size().height(), 214 - 145 + window->menuBar()->sizeHint().height());
    EXPECT_EQ(window->Skin().m_collapseButton.text(), "Expand");
}

TEST_F(MainWindowTest, TheMenuBarsHeightIsAddedToTheWindow) {
    const auto window = OpenWindow();
    const int before = window->height();
    window->menuBar()->addMenu("&Options");
    // The menu bar announces its new height through posted events, and the window can adapt only
    // once these are handled.
    QApplication::processEvents();
    const int menu = window->menuBar()->sizeHint().height();
    // With a bar of no height the next check would hold even if the menu bar were never added.
    ASSERT_GT(menu, 0);
    EXPECT_EQ(window->height(), 214 + menu);
    EXPECT_GE(window->height(), before);
    EXPECT_EQ(window->centralWidget()->height(), 214) << "the client area keeps its size";
}

TEST_F(MainWindowTest, ItsWindowsAreOurOwnOnceShown) {
    const auto window = OpenWindow();
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(desktop.IsOwnWindow(static_cast<WindowId>(window->winId())));
    // This widget has no parent and nothing to do with the main window, so it can be known as our
    // own only if top-level windows are noticed as they are shown.
    QWidget dialog;
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(desktop.IsOwnWindow(static_cast<WindowId>(dialog.winId()))) << "any top-level window";
    window->close();
}

TEST_F(MainWindowTest, TheWidgetsFollowTheControllersState) {
    const std::string gameFree = "[OPTIONS]\nAlwaysOnTop=0\n";
    const auto window = OpenWindow(gameFree);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    Settings s = window->GetSettings();
    s.alwaysOnTop = 1;
    std::vector<bool> applied;
    // Connected after construction, so a signal sent while the window was being built is not
    // counted.
    QObject::connect(window.get(), &MainWindow::settingsApplied, window.get(),
                     [&](const Settings&, bool initial) { applied.push_back(initial); });
    window->SetSettings(s);
    window->ApplySettings(false);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // The two calls together send the signal once, with the `false` that was passed to
    // ApplySettings.
    EXPECT_EQ(applied, std::vector<bool>{false});
    EXPECT_EQ(window->Skin().m_startButton.toolTip().toStdString(),
              window->Controller().State().start.toolTip);
}

// Qt leaves the window to its own rule for the screen's resolution. The test runs once for each
// resolution the offscreen screen is configured with (TWINFOLD_TEST_DPI names it).
TEST(ToolkitScaling, TheWindowFollowsOnlyItsOwnRule) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The mean of both directions: the sum is cut to a whole number and then halved, so 96 and 96
    // give 192 / 2 = 96.
    const int dpi = static_cast<int>(screen->logicalDotsPerInchX() + screen->logicalDotsPerInchY()) / 2;
    const QByteArray expectedDpi = qgetenv("TWINFOLD_TEST_DPI");
    // Without the variable the test takes the screen as it is. With it, a configuration that did
    // not take effect fails here and does not quietly repeat another resolution's run.
    if (!expectedDpi.isEmpty()) {
        ASSERT_EQ(dpi, expectedDpi.toInt()) << "the offscreen screen's configuration";
    }
    EXPECT_EQ(screen->devicePixelRatio(), 1.0) << "no second scaling on top";

    FakeDesktop desktop;
    TempSettings settings;
    MainWindow window(desktop, MainController::Options{},
                      std::make_unique<Config>(settings.config.GetFilePath()));
    const int menu = window.menuBar()->sizeHint().height();
    // Whole window sizes, menu bar included; just the 96 dpi entry is worked out from the measured
    // bar. They do not grow in proportion: at 120 dpi the width is 233, where scaling would give
    // 225 * 120 / 96 = 281. The height jumps from 260 to 298 between 144 and 145 dpi, so both
    // sides of that step are listed.
    const std::map<int, QSize> expected{{96, QSize(225, 214 + menu)},
                                        {120, QSize(233, 253)},
                                        {144, QSize(233, 260)},
                                        {145, QSize(233, 298)},
                                        {192, QSize(289, 298)}}; // at 192 dpi as wide as the menu bar needs
    // Must come before at(), which throws for a missing key; this way an unlisted resolution is
    // reported by its number.
    ASSERT_TRUE(expected.contains(dpi)) << dpi;
    EXPECT_EQ(window.size(), expected.at(dpi));
    EXPECT_EQ(window.devicePixelRatio(), 1.0);
    EXPECT_EQ(window.Skin().StatusFont().pixelSize(), 11);
}

// At every supported resolution the menu bar holds its three menus (none folded behind "»"), and no
// status sentence is lost: the line shows it whole, or as much as fits and "…", and the status history
// that a click on the line opens holds it whole.
TEST(ToolkitScaling, EveryMenuTitleAndEveryStatusSentenceShows) {
    FakeDesktop desktop;
    TempSettings settings;
    MainWindow window(desktop, MainController::Options{},
                      std::make_unique<Config>(settings.config.GetFilePath()));
    window.show();
    QApplication::processEvents();

    QMenuBar* bar = window.menuBar();
    ASSERT_EQ(bar->actions().size(), 3);
    for (QAction* menu : bar->actions()) {
        SCOPED_TRACE(menu->text().toStdString());
        const QRect title = bar->actionGeometry(menu);
        EXPECT_FALSE(title.isEmpty());
        EXPECT_TRUE(bar->rect().contains(title)) << "cut off by the window's edge";
    }
    // Qt creates this button together with the menu bar and shows it only when titles do not fit.
    // Finding it therefore means nothing; that it is visible would.
    for (const QWidget* extension : bar->findChildren<QWidget*>())
        EXPECT_FALSE(extension->isVisible() && extension->objectName() == "qt_menubar_ext_button")
            << "menus folded behind the menu bar's extension";

    const std::string sentences[] = {
        "Playing",
        "Ctrl+Alt+S is taken by another program: the stop key is Ctrl+Alt+Shift+S",
        "No system tray runs on this desktop: minimising to the tray is off, the window minimises as usual",
    };
    for (const std::string& sentence : sentences) {
        SCOPED_TRACE(sentence);
        window.ShowNotice(sentence);
        const QString full = QString::fromStdString(sentence);
        // StatusText keeps the full sentence even when the pane shows less; ShownStatusText is
        // what was fitted to the width.
        ASSERT_EQ(window.Skin().StatusText(0), full);
        const QString shown = window.Skin().ShownStatusText(0);
        if (shown != full) {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // The ellipsis is a single QChar, so chopped(1) removes exactly that, and the rest
            // must be the beginning of the sentence.
            EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        EXPECT_LE(QFontMetrics(window.Skin().StatusFont()).horizontalAdvance(shown),
                  window.Skin().StatusRect(0).width());
        const auto& history = window.Controller().StatusHistory();
        ASSERT_FALSE(history.empty());
        // An entry may have something before the sentence, so only its end is compared, from the
        // separating space on.
        EXPECT_TRUE(history.back().ends_with(" " + sentence)) << history.back();
    }
    // The last sentence is still showing. Without this check a pane wide enough for all three
    // would pass and the shortening would never be tested.
    EXPECT_NE(window.Skin().ShownStatusText(0), window.Skin().StatusText(0)) << "the longest is cut";

    const QPoint onStatus = window.Skin().StatusRect(0).center();
    QMouseEvent click(QEvent::MouseButtonPress, onStatus, window.Skin().mapToGlobal(onStatus), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the click has been handled, so the history must exist by the next
    // line. It must also open without waiting to be closed, or this call would not come back.
    QApplication::sendEvent(&window.Skin(), &click);
    const auto* history = window.findChild<QMessageBox*>("statusHistory");
    ASSERT_NE(history, nullptr) << "a click on the status line opens its history";
    // The third sentence was cut in the pane, so this shows that its full text can still be read.
    EXPECT_TRUE(history->text().contains(QString::fromStdString(sentences[2])));
}

} // namespace

namespace {

// One control as a screen reader finds it: role, name, description, and whether it can be used.
struct Found {
    QAccessible::Role role;
    std::string name;
    std::string description;
    bool enabled;
    std::string key; // the key its press action names, for a button
};

// Every control under `root`, depth first.
void Collect(QAccessibleInterface* root, std::vector<Found>& found) {
    // `root` itself is not added. A control is added before its own children, so the list follows
    // the order of the tree.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // Qt may return null for an index that has no accessible object.
        if (!child)
            continue;
        std::string key;
        // A control without actions keeps an empty key. If the press action has several keys, they
        // are joined by commas.
        if (QAccessibleActionInterface* actions = child->actionInterface()) {
            const QStringList keys = actions->keyBindingsForAction(QAccessibleActionInterface::pressAction());
            key = keys.join(',').toStdString();
        }
        found.push_back({child->role(), child->text(QAccessible::Name).toStdString(),
                         child->text(QAccessible::Description).toStdString(), !child->state().disabled, key});
        Collect(child, found);
    }
}

// Returns the first match, or null. The pointer leads into `found`, so it is valid only until that
// vector is changed or assigned again.
const Found* Named(const std::vector<Found>& found, QAccessible::Role role, const std::string& name) {
    for (const Found& f : found)
        if (f.role == role && f.name == name)
            return &f;
    return nullptr;
}

// What a screen reader finds in the window through Qt's accessibility: the four buttons by their
// captions with what they do and their keys, the status line and the clock as status text, the board
// view as a picture whose description reads the position and the hinted move.
TEST_F(MainWindowTest, AScreenReaderFindsEveryControlByName) {
    const auto window = OpenWindow();
    window->show();
    // Walks the window afresh at each call, because a Found holds copies of the texts and does not
    // follow later changes.
    const auto find = [&] {
        std::vector<Found> found;
        Collect(QAccessible::queryAccessibleInterface(window.get()), found);
        return found;
    };
    std::vector<Found> found = find();
    const struct {
        const char* name;
        const char* key;
    } buttons[] = {
        {"Start", "Ctrl+S"}, {"Show Hint", "Ctrl+H"}, {"Play Hint", "Ctrl+P"}, {"Collapse", "Ctrl+B"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        const Found* button = Named(found, QAccessible::Button, b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->key, b.key);
        EXPECT_NE(button->description.find(std::string("Shortcut: ") + b.key), std::string::npos)
            << button->description;
        // Both sides must agree: for Collapse the comparison is true and the button must be
        // enabled; for the other three it is false and they must be disabled.
        EXPECT_EQ(button->enabled, std::string(b.name) == "Collapse") << "the others wait for a game window";
    }
    const Found* status = Named(found, QAccessible::StatusBar, "Game Not Found");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->description, "Status");
    SkinPanel& skin = window->Skin();
    // childAt passes over widgets that are transparent to the mouse, so null means that a click at
    // this point reaches the skin itself.
    EXPECT_EQ(skin.childAt(skin.StatusRect(0).center()), nullptr)
        << "the panes lie over the status line but leave its click and tooltip to the skin";
    const Found* board = Named(found, QAccessible::Graphic, "Board");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->description, "No position read");
    EXPECT_EQ(window->View().focusPolicy(), Qt::TabFocus) << "the one control a screen reader can rest on";

    // The texts follow the window: the clock, a new status, the position with the hinted move.
    window->Skin().SetStatusText(1, "00:01:02", false);
    window->ShowNotice("Autoplay stopped");
    SessionSnapshot s;
    s.boardFound = s.drawBoard = s.showHint = true;
    s.position = ParseOrFail("K/-/-/-/-/-/-/5 94 8 0");
    // A King alone on the left of row 0, and a move that is all zeros: the reading must word this
    // as removing the King, not as a move between two piles.
    s.hint = Move{0, 0, 0, 0, 0};
    window->View().SetSnapshot(s);
    // This assignment ends the use of `status` and `board` from above, so the board is looked up
    // again below.
    found = find();
    EXPECT_NE(Named(found, QAccessible::StatusBar, "00:01:02"), nullptr);
    EXPECT_NE(Named(found, QAccessible::StatusBar, "Autoplay stopped"), nullptr);
    board = Named(found, QAccessible::Graphic, "Board");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->description, BoardReading(s));
    // The check before this one compares the widget with BoardReading itself; this one pins part
    // of the wording, so that an empty reading on both sides cannot pass.
    EXPECT_NE(board->description.find("Next move: 0 0 0 0 0  (remove the King"), std::string::npos);
}

} // namespace
