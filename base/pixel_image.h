#pragma once

#include "base/colour.h"
#include "base/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

// A 32-bit picture: a capture of the screen, a template bitmap or a button picture. Pixels are kept
// top row first, one 32-bit word each, whose low three bytes are its Colour.
class PixelImage {
public:
    PixelImage() = default;
    PixelImage(int width, int height, std::uint32_t fill = 0);

    // Loads the template or picture resource `id` compiled into the program. False when it is missing.
    bool LoadFromResource(int id);
    // Drops the pixels; the object can then hold another capture or template.
    void Release();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Point GetSize() const { return {m_width, m_height}; }
    bool IsEmpty() const { return m_pixels.empty(); }

    // The colour of the pixel (y from the top); 0 outside the picture or when there are no pixels.
    Colour GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Colour colour);

    // True when every pixel of this template that is not `key` lies within `maxDistance` (Euclidean,
    // RGB) of the screen's pixel at offset (x, y); a template made only of the key colour never matches.
    bool MatchesAt(const PixelImage& screen, int x, int y, Colour key, double maxDistance) const;

    // A copy of the rectangle `r` (right and bottom exclusive); pixels outside this picture are black.
    PixelImage Crop(const Rect& r) const;

    std::uint32_t* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const std::uint32_t* Row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    std::vector<std::uint32_t>& Pixels() { return m_pixels; }
    const std::vector<std::uint32_t>& Pixels() const { return m_pixels; }

    // The largest picture the PNG readers accept: checked against the file's header before any pixel
    // memory is taken, so that a header claiming a huge size costs nothing.
    static constexpr int kMaxPngSide = 16384;
    static constexpr long long kMaxPngPixels = 64LL * 1024 * 1024;

    enum class PngRead { Read, NotPng, TooLarge, Damaged };

    // PNG files, for fixtures, the recognise command and the tools. False on any error; the picture is
    // left as it was then.
    bool LoadPng(const std::string& path) { return ReadPng(path) == PngRead::Read; }
    bool LoadPngFromMemory(const unsigned char* data, std::size_t size) {
        return ReadPngFromMemory(data, size) == PngRead::Read;
    }
    // The same, saying why a file was not read; `problem` receives one phrase for a file that is not
    // a PNG picture or is damaged (a truncated file, a bad checksum, broken compressed data).
    PngRead ReadPng(const std::string& path, std::string* problem = nullptr);
    PngRead ReadPngFromMemory(const unsigned char* data, std::size_t size, std::string* problem = nullptr);
    bool SavePng(const std::string& path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};
