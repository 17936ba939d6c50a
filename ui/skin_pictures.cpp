/*
 * Converts pixel bitmaps to Qt images and caches the compiled-in ones by id and transparency. Both
 * forms of a picture can be cached side by side, and a lock guards the map.
 */
#include "ui/skin_pictures.h"

#include <map>
#include <mutex>

namespace {

QImage Convert(const PixelImage& bitmap, bool transparent) {
    if (bitmap.IsEmpty())
        return {};
    QImage image(bitmap.Width(), bitmap.Height(), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const std::uint32_t key = bitmap.Row(0)[0];
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint32_t* in = bitmap.Row(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Opaque pixels get full alpha: 0x00102030 becomes 0xFF102030. Key pixels become 0, fully
        // transparent.
        for (int x = 0; x < bitmap.Width(); ++x)
            out[x] = transparent && in[x] == key ? 0u : 0xFF000000u | in[x];
    }
    return image;
}

const QImage& Cached(int id, bool transparent) {
    static std::mutex s_lock;
    static std::map<std::pair<int, bool>, QImage> s_pictures;
    std::lock_guard lock(s_lock);
    // A failed load leaves a null image in the map, so it is not tried again. Map entries do not
    // move when others are added, so returned references stay valid.
    const auto [it, added] = s_pictures.try_emplace({id, transparent});
    if (added) {
        PixelImage bitmap;
        if (bitmap.LoadFromResource(id))
            it->second = Convert(bitmap, transparent);
    }
    return it->second;
}

} // namespace

QImage ToImage(const PixelImage& bitmap) {
    return Convert(bitmap, false);
}

QImage ToTransparentImage(const PixelImage& bitmap) {
    return Convert(bitmap, true);
}

const QImage& SkinPicture(int id) {
    return Cached(id, false);
}

const QImage& TransparentSkinPicture(int id) {
    return Cached(id, true);
}

QImage Extended(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty())
        return {};
    if (picture.size() == size)
        return picture;
    QImage out(size, picture.format());
    const int lastX = picture.width() - 1, lastY = picture.height() - 1;
    for (int y = 0; y < size.height(); ++y) {
        // Clamping repeats the edges: a picture 4 wide grown to 6 reads columns 0, 1, 2, 3, 3, 3.
        // Pixels are read as QRgb, so the picture must have 32 bits per pixel.
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(std::min(y, lastY)));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = in[std::min(x, lastX)];
    }
    return out;
}
