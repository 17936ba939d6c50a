#pragma once

#include <QString>
#include <QWidget>

// One pane of the status line as a screen reader finds it. The skin paints the pane's text over its
// background; this widget lies at the pane's place, paints nothing and lets the mouse through, and
// carries the text as its accessible name and what the pane is as its description.
class StatusPane : public QWidget {
    Q_OBJECT

public:
    StatusPane(const QString& what, QWidget* parent);

    // A screen reader hears of a new text only when it differs from the last.
    void SetText(const QString& text);
};
