/*
 * Draws a button as one of four skin pictures, picked at each paint from the pressed, hover and
 * enabled states. SetImages has to run before the button has a face or a useful size hint.
 */
#include "ui/bitmap_btn.h"

#include "ui/skin_pictures.h"

#include <QEvent>
#include <QPainter>

CBitmapBtn::CBitmapBtn(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the background first, so the pictures must cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CBitmapBtn::SetImages(int normal, int hover, int pressed, int disabled) {
    m_normal = SkinPicture(normal);
    m_hoverFace = SkinPicture(hover);
    m_pressed = SkinPicture(pressed);
    m_disabled = SkinPicture(disabled);
    m_hover = false;
    update();
}

// Hover is tested before disabled, so the disabled face shows only because changeEvent and
// enterEvent keep m_hover false on a disabled button.
const QImage& CBitmapBtn::CurrentFace() const {
    if (isDown())
        return m_pressed;
    if (m_hover)
        return m_hoverFace;
    if (!isEnabled())
        return m_disabled;
    return m_normal;
}

QSize CBitmapBtn::sizeHint() const {
    return m_normal.size();
}

void CBitmapBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, CurrentFace());
}

void CBitmapBtn::SetHover(bool hover) {
    if (hover == m_hover)
        return;
    m_hover = hover;
    update();
}

void CBitmapBtn::enterEvent(QEnterEvent* event) {
    // A disabled button does not light up under the pointer.
    SetHover(isEnabled());
    QAbstractButton::enterEvent(event);
}

void CBitmapBtn::leaveEvent(QEvent* event) {
    SetHover(false);
    QAbstractButton::leaveEvent(event);
}

void CBitmapBtn::focusOutEvent(QFocusEvent* event) {
    SetHover(false);
    QAbstractButton::focusOutEvent(event);
}

void CBitmapBtn::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        SetHover(false);
    QAbstractButton::changeEvent(event);
}
