/*
 * Mouse and enabled-state events keep one hover flag up to date, and painting picks a face from it
 * and the button's own state. SetHover repaints only when the flag really changes.
 */
#include "ui/picture_button.h"

#include "ui/skin_pictures.h"

#include <QEvent>
#include <QPainter>

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureButton::SetImages(int normal, int hover, int pressed, int disabled) {
    m_normal = SkinPicture(normal);
    m_hoverFace = SkinPicture(hover);
    m_pressed = SkinPicture(pressed);
    m_disabled = SkinPicture(disabled);
    // Hover starts afresh with new pictures, even under a resting pointer, until the next enter
    // event.
    m_hover = false;
    update();
}

const QImage& PictureButton::CurrentFace() const {
    if (isDown())
        return m_pressed;
    if (m_hover)
        return m_hoverFace;
    if (!isEnabled())
        return m_disabled;
    return m_normal;
}

QSize PictureButton::sizeHint() const {
    return m_normal.size();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, CurrentFace());
}

void PictureButton::SetHover(bool hover) {
    if (hover == m_hover)
        return;
    m_hover = hover;
    update();
}

void PictureButton::enterEvent(QEnterEvent* event) {
    // A disabled button does not light up under the pointer.
    SetHover(isEnabled());
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    SetHover(false);
    QAbstractButton::leaveEvent(event);
}

void PictureButton::focusOutEvent(QFocusEvent* event) {
    SetHover(false);
    QAbstractButton::focusOutEvent(event);
}

// CurrentFace tests hover before disabled, so a button disabled under the pointer would keep its
// hover face unless the flag were cleared here.
void PictureButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        SetHover(false);
    QAbstractButton::changeEvent(event);
}
