#pragma once
// Solid one-pixel lines written straight into an image's pixels, as a device context draws
// them: from the first point up to but not including the last, whatever the direction.
// The painter's own line stroker costs several nanoseconds a pixel, and it rasters a line by
// its geometry: one drawn up or left loses its start pixel and gains its end pixel.
#include <QImage>
#include <QRect>

#include <cstdlib>

#include "platform/Types.h"

class QPainter;

// Calls pixel(x, y) for each pixel of the line from (x0, y0) to (x1, y1), end left out.
template <class PIXEL>
void ForEachLinePixel(int x0, int y0, int x1, int y1, PIXEL&& pixel)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        pixel(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Lines longer than this are left to the painter, which clips them without walking them.
inline constexpr int kMaxWalkedLine = 1 << 16;

class CImageLines {
public:
    // Usable only while the painter paints this image opaque, at one device pixel per pixel,
    // in a 32-bit format, moved by whole pixels at most; otherwise every call declines.
    explicit CImageLines(QPainter& painter);

    BOOL IsUsable() const { return m_pImage != nullptr; }
    // Draws (x0, y0) up to but not including (x1, y1), in painter coordinates, inside clip
    // and the image; returns FALSE, drawing nothing, when the painter must draw it instead.
    bool Line(const QRect& clip, int x0, int y0, int x1, int y1, QRgb rgb);

private:
    QImage* m_pImage = nullptr;
    QRect m_rcImage;  // the image in painter coordinates
    int m_nDx = 0;    // painter coordinates to pixels
    int m_nDy = 0;
};
