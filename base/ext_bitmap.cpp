/*
 * Keeps a picture as 0x00RRGGBB words and loads, compares, crops and saves it. The loaders for
 * files, memory and resources all end in DecodePng, which hands over size and pixels only once
 * decoding has succeeded, so a failed load leaves the former picture in place. GetPixel and
 * SetPixel accept coordinates outside the picture, and MatchesAt relies on that at the screen's
 * edges.
 */
#include "base/ext_bitmap.h"

#include "base/resources.h"

#include <cmath>
#include <cstring>
#include <png.h>

namespace {

// Decodes into 0x00RRGGBB words through libpng's simplified interface (BGRA byte order), once the
// header has been read into `image`.
CExtBitmap::PngRead DecodePng(png_image& image, int& width, int& height, std::vector<std::uint32_t>& pixels) {
    // Checked on the header alone, before memory for the pixels is taken. The product is widened
    // first, as two 32-bit sides could overflow it.
    if (image.width == 0 || image.height == 0 || image.width > CExtBitmap::kMaxPngSide ||
        image.height > CExtBitmap::kMaxPngSide ||
        static_cast<long long>(image.width) * image.height > CExtBitmap::kMaxPngPixels) {
        png_image_free(&image);
        return image.width == 0 || image.height == 0 ? CExtBitmap::PngRead::NotPng
                                                     : CExtBitmap::PngRead::TooLarge;
    }
    // On a little-endian machine these bytes read as the word 0xAARRGGBB, so only the top byte has
    // to be cleared below.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&image);
        return CExtBitmap::PngRead::NotPng;
    }
    for (auto& p : buffer)
        p &= 0x00FFFFFFu;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels = std::move(buffer);
    return CExtBitmap::PngRead::Read;
}

} // namespace

// A negative side counts as 0 and gives an empty picture, which Crop relies on for an inverted
// rectangle.
CExtBitmap::CExtBitmap(int width, int height, std::uint32_t fill)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, fill) {}

bool CExtBitmap::LoadFromResource(int id) {
    const auto data = FindResourceData(id);
    if (data.empty())
        return false;
    return LoadPngFromMemory(data.data(), data.size());
}

void CExtBitmap::Release() {
    m_width = 0;
    m_height = 0;
    m_pixels.clear();
    // Clearing alone would keep the memory reserved.
    m_pixels.shrink_to_fit();
}

COLORREF CExtBitmap::GetPixel(int x, int y) const {
    // Outside the picture the answer is 0, which a caller cannot tell from a black pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return PixelToColor(Row(y)[x]);
}

void CExtBitmap::SetPixel(int x, int y, COLORREF color) {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
        Row(y)[x] = ColorToPixel(color);
}

// Pixels of the key colour are see-through; the first other pixel too far off ends the comparison.
// Distance is the straight line between the colours: (10,20,30) and (13,24,30) are 5 apart, which
// still passes with a maxDistance of 5. Where the picture hangs over the screen's edge, it is
// compared with 0.
bool CExtBitmap::MatchesAt(const CExtBitmap& screen, int x, int y, COLORREF key, double maxDistance) const {
    bool nothingCompared = true;
    for (int i = 0; i < m_height; ++i)
        for (int j = 0; j < m_width; ++j) {
            const COLORREF t = GetPixel(j, i);
            if (t == key)
                continue;
            const COLORREF s = screen.GetPixel(x + j, y + i);
            const double dr = RedOf(t) - RedOf(s);
            const double dg = GreenOf(t) - GreenOf(s);
            const double db = BlueOf(t) - BlueOf(s);
            if (std::sqrt(dr * dr + dg * dg + db * db) > maxDistance)
                return false;
            nothingCompared = false;
        }
    // An empty picture, or one wholly of the key colour, would otherwise match everywhere.
    return !nothingCompared;
}

CExtBitmap CExtBitmap::Crop(const Rect& r) const {
    CExtBitmap out(r.Width(), r.Height());
    for (int y = 0; y < out.m_height; ++y)
        for (int x = 0; x < out.m_width; ++x) {
            const int sx = r.left + x;
            const int sy = r.top + y;
            // The result keeps the full size of the rectangle; places outside the source keep
            // their initial fill.
            if (sx >= 0 && sy >= 0 && sx < m_width && sy < m_height)
                out.Row(y)[x] = Row(sy)[sx];
        }
    return out;
}

CExtBitmap::PngRead CExtBitmap::ReadPng(const std::string& path) {
    png_image image;
    // libpng's simplified interface expects a zeroed structure with the version set before reading
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return PngRead::NotPng;
    return DecodePng(image, m_width, m_height, m_pixels);
}

CExtBitmap::PngRead CExtBitmap::ReadPngFromMemory(const unsigned char* data, std::size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return PngRead::NotPng;
    return DecodePng(image, m_width, m_height, m_pixels);
}

bool CExtBitmap::SavePng(const std::string& path) const {
    if (m_pixels.empty())
        return false;
    // Stored words have a zero top byte, which would be saved as fully transparent. The alpha is
    // set in a copy, so the picture's own pixels keep their layout.
    std::vector<std::uint32_t> opaque(m_pixels);
    for (auto& p : opaque)
        p |= 0xFF000000u;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}
