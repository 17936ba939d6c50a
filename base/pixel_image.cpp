/*
 * Decodes PNG pictures from a file or a block of memory into 32-bit words, writes them back out,
 * and compares and crops them. Both readers wrap their bytes in a PngSource and go through
 * DecodePng, which checks the signature and owns the libpng structures, while ReadWithLibpng does
 * the steps that may fail by a jump. A decode works on its own buffer and hands it to the picture
 * only after complete success.
 */
#include "base/pixel_image.h"

#include "base/resources.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>

namespace {

// Where the reader takes its bytes from: a file or a block of memory.
struct PngSource {
    std::FILE* file = nullptr;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

// What went wrong inside libpng, kept for the caller.
struct PngFailure {
    char message[160] = {};
};

// libpng takes a normal return to mean that all `count` bytes were delivered, so a short read has
// to end in png_error, which does not return.
void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->file) {
        if (std::fread(out, 1, count, source->file) != count)
            png_error(png, "the file ends early");
        return;
    }
    // Compares with what is left rather than adding to `at`, which could overflow. With size 100
    // and at 90, a request for 20 exceeds the remaining 10 and fails before anything is copied.
    if (count > source->size - source->at)
        png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// libpng requires its error handler not to return; the jump lands at the setjmp in ReadWithLibpng.
// The text is copied first, cut to 159 characters if longer, so that DecodePng can still use it
// after the libpng structures are destroyed.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Every ancillary chunk but transparency is skipped unread: text and profiles can be many and
// compressed (one file could ask for gigabytes), and the colours are taken as sRGB whatever a gamma
// chunk says, as screenshots are. 16-bit samples are scaled to 8 bits without a gamma curve, so that a
// 16-bit picture reads as its 8-bit twin.
constexpr png_byte kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                      "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
// Each name takes four letters and a zero, the literal's own terminator serving as the last zero:
// 85 bytes / 5 = 17 names. A name added to the list must keep this five-byte step.
constexpr int kSkippedChunkCount = static_cast<int>(sizeof kSkippedChunks / 5);
// Room for the few chunks still kept; a file with more is damaged or hostile.
constexpr png_uint_32 kMaxCachedChunks = 64;
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;

// Reads the picture into `buffer`, `width` x `height`. An error inside libpng jumps back to the
// setjmp here, so nothing past it keeps a value that the jump could lose: the results go out through
// the references.
PixelImage::PngRead ReadWithLibpng(png_structp png, png_infop info, PngSource& source,
                                   std::vector<std::uint32_t>& buffer, std::vector<png_bytep>& rows,
                                   png_uint_32& width, png_uint_32& height) {
    // Returns 0 when set up, and 1 when OnPngError jumps back. The vectors belong to the caller,
    // so they are still destroyed normally after a jump.
    if (setjmp(png_jmpbuf(png)) != 0)
        return PixelImage::PngRead::Damaged;
    png_set_read_fn(png, &source, ReadBytes);
    // DecodePng has already consumed the eight signature bytes, so libpng must not expect them
    // again.
    png_set_sig_bytes(png, 8);
    // A count of zero sets the default for chunks libpng does not know; the next call names known
    // ones it would otherwise process.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    // The sides are checked below, to say "too large" rather than "damaged".
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // Both limits apply: 16384 x 4096 is exactly 67108864 pixels and passes, while 16384 x 4097 is
    // too large although each side is allowed.
    if (width > PixelImage::kMaxPngSide || height > PixelImage::kMaxPngSide ||
        static_cast<long long>(width) * height > PixelImage::kMaxPngPixels)
        return PixelImage::PngRead::TooLarge;
    // These requests bring palette, grey and RGB pictures, with or without transparency, to four
    // bytes per pixel: blue, green, red, then alpha or the 0xFF filler. Read as a little-endian
    // word that is 0xAARRGGBB. They must precede png_read_update_info, which works out the
    // resulting row size.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are spaced width * 4 bytes apart (2000 for a width of 500); a longer
    // row would make libpng write beyond its place.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        png_error(png, "unexpected pixel format");
    buffer.resize(static_cast<std::size_t>(width) * height);
    rows.resize(height);
    // The pointers lead into `buffer`, which must not be resized again before the image is read.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(buffer.data() + static_cast<std::size_t>(y) * width);
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data still counts as damaged.
    png_read_end(png, nullptr);
    return PixelImage::PngRead::Read;
}

// Decodes into 0x00RRGGBB words.
PixelImage::PngRead DecodePng(PngSource& source, int& width, int& height, std::vector<std::uint32_t>& pixels,
                              std::string* problem) {
    png_byte signature[8] = {};
    // Either branch leaves the source just past the signature: fread advances the file, and the
    // memory branch sets `at` to 8 once the size is known to suffice.
    const bool hasSignature =
        source.file ? std::fread(signature, 1, 8, source.file) == 8
                    : source.size >= 8 && (std::memcpy(signature, source.data, 8), source.at = 8, true);
    if (!hasSignature || png_sig_cmp(signature, 0, 8) != 0) {
        if (problem)
            *problem = "not a PNG picture";
        return PixelImage::PngRead::NotPng;
    }

    PngFailure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<std::uint32_t> buffer;
    std::vector<png_bytep> rows;
    png_uint_32 w = 0;
    png_uint_32 h = 0;
    PixelImage::PngRead result = PixelImage::PngRead::Damaged;
    if (png && info)
        result = ReadWithLibpng(png, info, source, buffer, rows, w, h);
    else
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
    // Runs for every outcome, including after an error jump, and accepts null pointers from a
    // failed creation.
    png_destroy_read_struct(&png, &info, nullptr);
    // TooLarge leaves the phrase empty, as success does; the caller tells them apart by the
    // result.
    if (problem)
        *problem = result == PixelImage::PngRead::Damaged
                       ? std::string("the PNG picture is damaged: ") + failure.message
                       : std::string();
    if (result != PixelImage::PngRead::Read)
        return result;
    // Drops the alpha or filler byte without blending, so a transparent pixel keeps its stored
    // colour.
    for (auto& p : buffer)
        p &= 0x00FFFFFFu;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    pixels = std::move(buffer);
    return result;
}

} // namespace

// m_pixels is sized from the clamped members, which relies on their being declared before it.
PixelImage::PixelImage(int width, int height, std::uint32_t fill)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, fill) {}

bool PixelImage::LoadFromResource(int id) {
    const auto data = FindResourceData(id);
    if (data.empty())
        return false;
    return LoadPngFromMemory(data.data(), data.size());
}

void PixelImage::Release() {
    m_width = 0;
    m_height = 0;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

Colour PixelImage::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return ColourOf(Row(y)[x]);
}

void PixelImage::SetPixel(int x, int y, Colour colour) {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
        Row(y)[x] = ColourOf(colour);
}

// Screen positions outside the picture read as 0 and are compared like any other. With maxDistance
// 25, differences of 14 in all three channels give about 24.2 and pass; 15 give about 26 and fail.
bool PixelImage::MatchesAt(const PixelImage& screen, int x, int y, Colour key, double maxDistance) const {
    bool nothingCompared = true;
    for (int i = 0; i < m_height; ++i)
        for (int j = 0; j < m_width; ++j) {
            const Colour t = GetPixel(j, i);
            if (t == key)
                continue;
            const Colour s = screen.GetPixel(x + j, y + i);
            const double dr = RedOf(t) - RedOf(s);
            const double dg = GreenOf(t) - GreenOf(s);
            const double db = BlueOf(t) - BlueOf(s);
            if (std::sqrt(dr * dr + dg * dg + db * db) > maxDistance)
                return false;
            nothingCompared = false;
        }
    return !nothingCompared;
}

PixelImage PixelImage::Crop(const Rect& r) const {
    PixelImage out(r.Width(), r.Height());
    for (int y = 0; y < out.m_height; ++y)
        for (int x = 0; x < out.m_width; ++x) {
            // With left = -2, columns 0 and 1 keep the zero fill and column 2 takes source column
            // 0.
            const int sx = r.left + x;
            const int sy = r.top + y;
            if (sx >= 0 && sy >= 0 && sx < m_width && sy < m_height)
                out.Row(y)[x] = Row(sy)[sx];
        }
    return out;
}

PixelImage::PngRead PixelImage::ReadPng(const std::string& path, std::string* problem) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                                  &std::fclose);
    if (!file) {
        if (problem)
            *problem = "not a PNG picture";
        return PngRead::NotPng;
    }
    PngSource source;
    source.file = file.get();
    return DecodePng(source, m_width, m_height, m_pixels, problem);
}

PixelImage::PngRead PixelImage::ReadPngFromMemory(const unsigned char* data, std::size_t size,
                                                  std::string* problem) {
    PngSource source;
    source.data = data;
    source.size = size;
    return DecodePng(source, m_width, m_height, m_pixels, problem);
}

bool PixelImage::SavePng(const std::string& path) const {
    if (m_pixels.empty())
        return false;
    // PNG_FORMAT_BGRA takes the top byte as alpha, which is zero in decoded pictures; setting it
    // in a copy saves them opaque and leaves m_pixels unchanged.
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
