/*
 * Texts arrive through SetStatusText and are kept twice, for painting and in the pane widgets.
 * resizeEvent computes the pane rectangles, which painting, shortening, the tooltip and the click
 * test then share, so they are empty until the first resize. paintEvent draws the background from
 * a cached picture and puts the shortened texts on top.
 */
#include "ui/skin_panel.h"

#include "ui/skin_pictures.h"
#include "ui/window_layout.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

namespace {

QRect ToQRect(const Rect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}

window_layout::Size SizeOf(const QWidget& w) {
    return {w.width(), w.height()};
}

} // namespace

SkinPanel::SkinPanel(int backgroundId, QWidget* parent)
    : QWidget(parent), m_startButton(this), m_playHintButton(this), m_showHintButton(this),
      m_collapseButton(this), m_background(SkinPicture(backgroundId)),
      m_statusPanes{StatusPane(tr("Status"), this), StatusPane(tr("Time played in autoplay"), this)} {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // 8 points at a fixed 96 dpi, in a thin weight, whatever the screen's resolution.
    m_statusFont.setFamily("Arial");
    m_statusFont.setStyleHint(QFont::SansSerif);
    // 8 points at 96 dpi are 8 * 96 / 72 = 10.67 pixels, rounded to 11. A pixel size keeps the
    // font independent of the screen's own dpi.
    m_statusFont.setPixelSize(11);
    m_statusFont.setWeight(QFont::Thin);
}

QColor SkinPanel::StatusColor() {
    return {74, 57, 3};
}

// With `redraw` false the new text is stored and given to the pane widget, but the old one can
// stay on screen until something else causes a repaint.
bool SkinPanel::SetStatusText(int pane, const QString& text, bool redraw) {
    if (pane < 0 || pane > 1)
        return false;
    m_statusText[pane] = text;
    m_statusPanes[pane].SetText(text);
    if (redraw)
        update(m_statusRect[pane]);
    return true;
}

QString SkinPanel::StatusText(int pane) const {
    return pane >= 0 && pane <= 1 ? m_statusText[pane] : QString();
}

QString SkinPanel::ShownStatusText(int pane) const {
    if (pane < 0 || pane > 1)
        return {};
    return QFontMetrics(m_statusFont)
        .elidedText(m_statusText[pane], Qt::ElideRight, m_statusRect[pane].width());
}

bool SkinPanel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // An empty status line falls through to the base class, so no tooltip with only the click
        // hint appears.
        if (m_statusRect[0].contains(help->pos()) && !m_statusText[0].isEmpty()) {
            QToolTip::showText(help->globalPos(), m_statusText[0] + "\n" + tr("Click for the last messages"),
                               this, m_statusRect[0]);
            return true;
        }
    }
    return QWidget::event(event);
}

void SkinPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_statusRect[0].contains(event->position().toPoint()))
        emit statusLineClicked();
    QWidget::mousePressEvent(event);
}

QRect SkinPanel::StatusRect(int pane) const {
    return pane >= 0 && pane <= 1 ? m_statusRect[pane] : QRect();
}

void SkinPanel::SetExpanded(bool expanded, int collapseDelta) {
    m_expanded = expanded;
    m_collapseDelta = collapseDelta;
    update();
}

void SkinPanel::SetTickerStrip(QWidget* strip) {
    // The pointer is a QPointer and turns null when the strip is destroyed elsewhere, which is
    // what resizeEvent tests. Passing null only forgets the strip; it stays a child of its parent.
    m_ticker = strip;
    if (!strip)
        return;
    strip->setParent(this);
    // Placed at once, since no resize of the panel need follow.
    strip->setGeometry(TickerRect());
}

QRect SkinPanel::TickerRect() const {
    return ToQRect(window_layout::TickerRect(SizeOf(*this)));
}

void SkinPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without any height the previous rectangles stay in place.
    if (height() <= 0)
        return;
    for (int pane = 0; pane < 2; ++pane) {
        m_statusRect[pane] = ToQRect(window_layout::StatusPaneRect(pane, SizeOf(*this)));
        m_statusPanes[pane].setGeometry(m_statusRect[pane]);
    }
    if (m_ticker)
        m_ticker->setGeometry(TickerRect());
}

void SkinPanel::paintEvent(QPaintEvent*) {
    // Collapsed, the picture is made taller by the hidden rows and drawn from below them: a panel
    // 300 high with a delta of 120 needs 420 rows and shows rows 120 to 419.
    const int offset = m_expanded ? 0 : m_collapseDelta;
    const QSize shown(width(), height() + offset);
    // Rebuilt only when the needed size changes, so a repaint for a new text reuses it.
    if (m_extended.size() != shown)
        m_extended = Extended(m_background, shown);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_extended, QRect(0, offset, width(), height()));
    painter.setFont(m_statusFont);
    painter.setPen(StatusColor());
    for (int pane = 0; pane < 2; ++pane)
        painter.drawText(m_statusRect[pane], Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         ShownStatusText(pane));
}
