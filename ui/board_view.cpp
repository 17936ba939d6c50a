#include "ui/board_view.h"

#include "base/pictures.h"
#include "ui/accessible_roles.h"
#include "ui/board_reading.h"
#include "ui/hint_markers.h"
#include "ui/skin_pictures.h"

namespace {

constexpr int kCardWidth = 16;
constexpr int kCardHeight = 28;
constexpr int kGlyphWidth = 11;
constexpr int kGlyphHeight = 13;
constexpr int kPileRowTop = 40;
constexpr int kPileRowStep = 16;
constexpr int kLeftPileEnd = 98;     // a left pile's card i of n lies at 98 - 12 (n - i)
constexpr int kRightPileStart = 112; // a right pile's card i of n lies at 112 + 12 (n - i)
constexpr int kPileCardStep = 12;
constexpr int kStockEnd = 106;
constexpr int kStockCardStep = 10;
constexpr int kStockTop = 117;
constexpr QPoint kCellPlaces[2] = {{105, 2}, {86, 2}};
constexpr QPoint kScreenPicturePlace{60, 40};

const QColor kCardOrange(245, 138, 80);
const QColor kScreenBackdrop(217, 199, 117);

// The coloured face covers x + 2 to x + 14 and y + 2 to y + 25; blackening its four corner pixels
// makes it look rounded.
void DrawCard(QPainter& p, const Card& card, int x, int y) {
    p.fillRect(x, y, kCardWidth, kCardHeight, Qt::black);
    p.fillRect(x + 2, y + 2, 13, 24, card.selected ? QColor(Qt::white) : kCardOrange);
    for (const QPoint corner :
         {QPoint(x + 2, y + 2), QPoint(x + 14, y + 2), QPoint(x + 14, y + 25), QPoint(x + 2, y + 25)})
        p.fillRect(corner.x(), corner.y(), 1, 1, Qt::black);
    // The glyph strip is indexed by rank - 1, so any other rank leaves a blank card; rank 13 is
    // cut from x = 132.
    if (card.rank < 1 || card.rank > 13)
        return;
    const QImage& glyphs = SkinPicture(card.selected ? picture::kCardGlyphsSelected : picture::kCardGlyphs);
    p.drawImage(QPoint(x + 3, y + 3), glyphs,
                QRect((card.rank - 1) * kGlyphWidth, 0, kGlyphWidth, kGlyphHeight));
}

void DrawPosition(QPainter& p, const SessionSnapshot& s) {
    const BoardState& state = s.position.state;
    for (int side = 0; side < 2; ++side)
        for (int row = 0; row < 4; ++row) {
            const CardSet& pile = state.Pile(side, row);
            const int n = pile.GetSize();
            for (int i = 0; i < n; ++i) {
                const int x = side == 0 ? kLeftPileEnd - kPileCardStep * (n - i)
                                        : kRightPileStart + kPileCardStep * (n - i);
                DrawCard(p, pile.GetAt(i), x, kPileRowTop + kPileRowStep * row);
            }
        }
    const int n = state.stock.GetSize();
    for (int i = 0; i < n; ++i)
        DrawCard(p, state.stock.GetAt(i), kStockEnd - kStockCardStep * (n - i), kStockTop);
    for (int k = 0; k < 2; ++k)
        if (s.position.cellAvailable[k])
            DrawCard(p, state.cells[k], kCellPlaces[k].x(), kCellPlaces[k].y());

    if (!s.autoplay && s.showHint && s.hint) {
        const HintMarkers markers = MarkersFor(*s.hint);
        p.drawImage(QPoint(markers.from.x, markers.from.y), TransparentSkinPicture(picture::kHintFromMarker));
        p.drawImage(QPoint(markers.to.x, markers.to.y), TransparentSkinPicture(picture::kHintToMarker));
    }
}

void DrawScreenPicture(QPainter& p, QSize size, const SessionSnapshot& s) {
    p.fillRect(0, 0, size.width() - 1, size.height() - 1, kScreenBackdrop);
    const QImage picture = ToTransparentImage(s.screenPicture);
    p.drawImage(kScreenPicturePlace, picture);
    // The picture's centre is at (60 + w / 2, 40 + h / 2), so the marker's corner lies 4 left of
    // it and 2 below: (106, 82) for a 100 x 80 picture.
    if (s.showHint)
        p.drawImage(QPoint(picture.width() / 2 + 56, picture.height() / 2 + 42),
                    TransparentSkinPicture(picture::kHintToMarker));
}

// The background grown to the view's size, made once per size.
const QImage& Background(QSize size) {
    static QImage s_background;
    // One image is kept, so a call with another size replaces what an earlier returned reference
    // shows.
    if (s_background.size() != size)
        s_background = Extended(SkinPicture(picture::kBackground), size);
    return s_background;
}

} // namespace

void PaintBoardView(QPainter& painter, QSize size, const SessionSnapshot& snapshot) {
    painter.drawImage(0, 0, Background(size));
    if (snapshot.showScreenPicture)
        DrawScreenPicture(painter, size, snapshot);
    else if (snapshot.drawBoard)
        DrawPosition(painter, snapshot);
}

BoardView::BoardView(QWidget* parent) : QWidget(parent) {
    InstallAccessibleRoles();
    // Every pixel is painted, so nothing is erased first: no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The one thing in the window a screen reader can rest on (the buttons take no Tab focus): with the
    // focus here it reads the position, and says a new move as it comes.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Board"));
    SetSnapshot({});
}

void BoardView::SetSnapshot(SessionSnapshot snapshot) {
    m_snapshot = std::move(snapshot);
    // A changed description is what a screen reader says, so it changes only with what the view shows
    // in words, not with every repaint.
    if (const QString reading = QString::fromStdString(BoardReading(m_snapshot));
        reading != accessibleDescription())
        setAccessibleDescription(reading);
    update();
}

void BoardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBoardView(painter, size(), m_snapshot);
}
