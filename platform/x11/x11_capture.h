#pragma once

#include "base/geometry.h"
#include "base/pixel_image.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <xcb/shm.h>
#include <xcb/xcb.h>

class X11Connection;

// Copies of the screen's pixels, as 0x00RRGGBB whatever the server's pixel layout. They are read from
// the root, through a shared memory segment (MIT-SHM) when the server runs on this machine and by a
// plain GetImage otherwise; where a copy of the root shows nothing (XWayland), from the own picture of
// the topmost shown window that holds the rectangle. Copies may be made from several threads.
class X11Capture {
public:
    // Reads the pixel layout and what the server offers; finds out whether the root can be read.
    explicit X11Capture(X11Connection& conn);
    ~X11Capture();
    X11Capture(const X11Capture&) = delete;
    X11Capture& operator=(const X11Capture&) = delete;

    // The bits of one pixel in the server's pictures.
    int BitsPerPixel() const { return m_layout.bitsPerPixel; }
    // Copies the screen rectangle `on` into `out`, which holds the rectangle `r` around it and is sized
    // for it, with black beyond the screen already. False when the pixels could not be read.
    bool Copy(const Rect& r, const Rect& on, PixelImage& out);

    // True when copies go through the shared memory segment.
    bool UsesSharedMemory() const;
    // True when copies are read from the windows' own pictures.
    bool CopiesWindows() const;
    // Reads copies from the windows' own pictures from now on.
    void CopyWindows();

private:
    struct PixelLayout {
        int bitsPerPixel = 0;
        std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
        bool trueColour = false;
    };

    // A top-level window whose own picture a copy is read from; its inside in screen coordinates.
    struct Source {
        xcb_window_t window = XCB_WINDOW_NONE;
        Rect inside;
    };

    void DetachShm();
    bool EnsureShm(std::size_t size);
    void Convert(const std::uint8_t* data, int stride, int width, int rows, std::uint32_t* out,
                 int outStride) const;
    bool GrabInto(xcb_drawable_t drawable, int x, int y, int w, int h, std::uint32_t* out, int outStride);
    bool RootReadable();
    Source SourceFor(const Rect& r);
    bool GrabFromWindow(const Rect& r, const Rect& shown, PixelImage& out);

    X11Connection& m_conn;
    PixelLayout m_layout;

    std::mutex m_lock; // one copy at a time: they share the segment and the last source
    // The shared memory segment copies go through; it grows to the largest copy.
    bool m_shmAvailable = false;
    xcb_shm_seg_t m_shmSeg = 0;
    std::uint8_t* m_shmAddr = nullptr;
    std::size_t m_shmSize = 0;
    // False on XWayland: copies are then read from the windows' own pictures.
    bool m_rootReadable = true;
    xcb_window_t m_lastSource = XCB_WINDOW_NONE; // the window the last of those came from
};
