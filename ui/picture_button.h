#pragma once

#include <QAbstractButton>
#include <QImage>

// A push button drawn entirely by one of four pictures: normal, hover, pressed and disabled. The
// picture is drawn from its top-left corner, never stretched; the pointer is a hand over it, and it
// takes no keyboard focus.
class PictureButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PictureButton(QWidget* parent = nullptr);

    // The four faces by picture id. A face that cannot be loaded leaves its state without a picture.
    void SetImages(int normal, int hover, int pressed, int disabled);

    // The face the button shows now: pressed over hover over disabled over normal.
    const QImage& CurrentFace() const;
    bool IsHovered() const { return m_hover; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetHover(bool hover);

    QImage m_normal;
    QImage m_hoverFace;
    QImage m_pressed;
    QImage m_disabled;
    bool m_hover = false;
};
