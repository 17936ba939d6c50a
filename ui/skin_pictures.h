#pragma once

#include "base/pixel_image.h"

#include <QImage>
#include <QSize>

// The compiled-in pictures as the widgets draw them.

// An opaque copy of a picture.
QImage ToImage(const PixelImage& bitmap);
// A copy in which every pixel of the colour of the top-left pixel is transparent, as the pictures
// that are drawn over something else (markers, buttons of game screens) are made.
QImage ToTransparentImage(const PixelImage& bitmap);

// The compiled-in picture `id`, opaque or with its key colour transparent; a null image when it is
// missing. Loaded once per id.
const QImage& SkinPicture(int id);
const QImage& TransparentSkinPicture(int id);

// `picture` grown to `size` by repeating its last column and row, so that an area larger than the
// background picture continues its edges; cut when smaller.
QImage Extended(const QImage& picture, QSize size);
