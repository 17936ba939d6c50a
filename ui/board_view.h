#pragma once

#include "engine/game_session.h"

#include <QPainter>
#include <QWidget>

// Paints what the board view shows of a snapshot of the engine into an area of `size` (view
// coordinates, origin top-left): the background, then either the picture of the game screen just
// answered, or the recognised position as small cards with the hint markers on the proposed move
// (only while autoplay is off). Draws every pixel of the area.
void PaintBoardView(QPainter& painter, QSize size, const SessionSnapshot& snapshot);

// The picture area of the main window (control 1000). It paints the snapshot it was last given, which
// the controller takes under the engine's lock, so a paint never meets a position half written. To a
// screen reader it is a picture named "Board" whose description reads the snapshot (BoardReading).
class BoardView : public QWidget {
    Q_OBJECT

public:
    explicit BoardView(QWidget* parent = nullptr);

    void SetSnapshot(SessionSnapshot snapshot);
    const SessionSnapshot& Snapshot() const { return m_snapshot; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SessionSnapshot m_snapshot;
};
