#pragma once

#include "ui/picture_button.h"
#include "ui/status_pane.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>

// The skinned client area of the main window: a background picture, four picture buttons, and two
// status panes of text drawn over the background's lower edge (and given to a screen reader). Collapsed, it
// shows the background from `m_collapseDelta` rows down. It paints every pixel itself and erases nothing.
class SkinPanel : public QWidget {
    Q_OBJECT

public:
    explicit SkinPanel(int backgroundId, QWidget* parent = nullptr);

    // Pane 0 is the status line, pane 1 the clock. False, and nothing changed, for any other pane.
    bool SetStatusText(int pane, const QString& text, bool redraw);
    QString StatusText(int pane) const;
    // What the pane shows of its text: the whole of it, or as much as fits followed by "…". The
    // status line's tooltip holds the whole sentence, and a click on it asks for the history.
    QString ShownStatusText(int pane) const;
    QRect StatusRect(int pane) const;
    const QFont& StatusFont() const { return m_statusFont; }
    static QColor StatusColor();

    // Which part of the background shows; set by the main window before the first paint.
    void SetExpanded(bool expanded, int collapseDelta);

    // The news ticker's strip, placed in the bottom-right corner (TickerRect) and kept there when the
    // area changes size. The dialog takes it as a child.
    void SetTickerStrip(QWidget* strip);
    QRect TickerRect() const;

    PictureButton m_startButton;
    PictureButton m_playHintButton;
    PictureButton m_showHintButton;
    PictureButton m_collapseButton;

signals:
    // The user clicked the status line.
    void statusLineClicked();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_background;
    QImage m_extended; // the background grown to what the client area shows of it
    QFont m_statusFont;
    std::array<QString, 2> m_statusText;
    std::array<QRect, 2> m_statusRect;
    std::array<StatusPane, 2> m_statusPanes; // the panes' texts for a screen reader
    bool m_expanded = true;
    int m_collapseDelta = 0;
    QPointer<QWidget> m_ticker;
};
