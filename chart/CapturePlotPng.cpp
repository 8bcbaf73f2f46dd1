/*
 * Renders the capture plot through CPainterDC into QImages. Render is the shared path: it
 * optionally whitens the image outside the plot area, shifts the painter so the image's top-left
 * pixel matches a point of the client area, and calls DrawCapturePlot. RenderCapturePlotArea
 * covers only the plot area, and RenderCapturePlotImage covers a whole image treated as the client
 * area. RenderCapturePlot and SaveCapturePlotPng build on the latter for export. PaintCapturePlot
 * draws straight into the painter's own image when DeviceArea can expose that image's plot area,
 * and otherwise into a cache image held by the caller.
 */
#include "chart/CapturePlotPng.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>
#include <QString>

#include "platform/draw/CPainterDC.h"

namespace {

// Upper bound on either side of an exported image, checked before allocating.
constexpr int kMaxSide = 16384;

// The plot drawn into image, whose top-left pixel is (left, top) of the client area. With
// bWhiteAround the rest of the image is made white; the plot fills its own area, so every
// pixel is written once.
void Render(QImage& image, int nLeft, int nTop, const RECT& client,
            const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES], int nChannels, int nSampleRate,
            const CAPTUREPLOTEXTRAS& extras, bool bWhiteAround)
{
    QPainter painter(&image);
    if (bWhiteAround) {
        const RECT r = CapturePlotRect(client);
        const QRect all = image.rect();
        // The plot area clipped to the image; it is empty when the image does not reach past the
        // area's top-left corner at (125, 65).
        const QRect plot = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top) & all;
        if (plot.isEmpty()) {
            painter.fillRect(all, Qt::white);
        } else {
            // Four bands around the plot: the full-width strip above it, the strips left and right
            // of it at its height, and the full-width strip below it. QRect's right() and bottom()
            // are inclusive, hence the + 1.
            painter.fillRect(QRect(0, 0, all.width(), plot.top()), Qt::white);
            painter.fillRect(QRect(0, plot.top(), plot.left(), plot.height()), Qt::white);
            painter.fillRect(QRect(plot.right() + 1, plot.top(), all.right() - plot.right(), plot.height()), Qt::white);
            painter.fillRect(QRect(0, plot.bottom() + 1, all.width(), all.bottom() - plot.bottom()), Qt::white);
        }
    }
    // Whole pixels only: lines and glyphs land on the same pixels as at the origin.
    painter.translate(-nLeft, -nTop);
    {
        // Scoped so that the CPainterDC, which draws through painter, is destroyed before
        // painter.end().
        CPainterDC dc(painter, client);
        DrawCapturePlot(dc, client, capture, nChannels, nSampleRate, extras);
    }
    painter.end();
}

}  // namespace

void RenderCapturePlotArea(QImage& image, const RECT& client, const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES],
                           int nChannels, int nSampleRate, const CAPTUREPLOTEXTRAS& extras)
{
    const RECT r = CapturePlotRect(client);
    const QSize size(r.right - r.left, r.bottom - r.top);
    // Reallocated only when the size or format changes, so a cache reused at the same size keeps
    // its buffer; its contents are redrawn in full anyway.
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    // A failed allocation leaves a null image, which is returned without drawing.
    if (image.isNull())
        return;
    // Pixel (0, 0) of the image is the plot area's top-left, so the painter is shifted by (r.left,
    // r.top). Nothing is whitened, because the plot covers the whole image.
    Render(image, r.left, r.top, client, capture, nChannels, nSampleRate, extras, false);
}

void RenderCapturePlotImage(QImage& image, const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES], int nChannels,
                            int nSampleRate, const CAPTUREPLOTEXTRAS& extras)
{
    // The image acts as its own client area, so the plot sits at (125, 65) of it and everything
    // else is made white.
    Render(image, 0, 0, RECT{0, 0, image.width(), image.height()}, capture, nChannels, nSampleRate, extras, true);
}

namespace {

// The part of the painter's device under rc (painter coordinates) as an image of its own,
// sharing the device's pixels; null where the device is no such image.
QImage DeviceArea(QPainter& painter, const QRect& rc)
{
    QPaintEngine* pEngine = painter.paintEngine();
    QPaintDevice* pDevice = pEngine ? pEngine->paintDevice() : nullptr;
    // Only a QImage painted by the raster engine has pixel memory that can be shared.
    if (!pDevice || pDevice->devType() != QInternal::Image || pEngine->type() != QPaintEngine::Raster)
        return QImage();
    auto* pImage = static_cast<QImage*>(pDevice);
    const QTransform& t = painter.deviceTransform();
    // Requires RGB32 (4 bytes a pixel, matching the 4 * area.x() offset below), one device pixel
    // per logical pixel, a translation by whole pixels only, and an image whose data no other
    // QImage shares, because the pixels are written through a const_cast of constBits().
    if (pImage->format() != QImage::Format_RGB32 || pImage->devicePixelRatio() != 1.0 ||
        t.type() > QTransform::TxTranslate || t.dx() != std::trunc(t.dx()) || t.dy() != std::trunc(t.dy()) ||
        !pImage->isDetached())
        return QImage();
    // Painter coordinates become device pixels: a plot area at (125, 65) under a device
    // translation of (10, 20) starts at pixel (135, 85).
    const QRect area = rc.translated(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    if (!pImage->rect().contains(area))
        return QImage();
    // Points into the device's buffer. The QImage built from it wraps that memory without copying
    // and keeps the device's stride, so drawing into it changes the device directly; it is usable
    // only while the device image lives unchanged.
    uchar* pBits = const_cast<uchar*>(pImage->constBits()) + area.y() * pImage->bytesPerLine() + 4 * area.x();
    return QImage(pBits, area.width(), area.height(), pImage->bytesPerLine(), QImage::Format_RGB32);
}

}  // namespace

void PaintCapturePlot(QPainter& painter, QImage& cache, const RECT& client,
                      const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES], int nChannels, int nSampleRate,
                      const CAPTUREPLOTEXTRAS& extras)
{
    const RECT r = CapturePlotRect(client);
    const QRect rcPlot(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Drawn in place, the plot costs no copy from an image of its own.
    QImage area = DeviceArea(painter, rcPlot);
    // The wrapped area already has the plot area's size and format, so RenderCapturePlotArea draws
    // into it in place instead of replacing it, and nothing passes through the painter.
    if (!area.isNull()) {
        RenderCapturePlotArea(area, client, capture, nChannels, nSampleRate, extras);
        return;
    }
    RenderCapturePlotArea(cache, client, capture, nChannels, nSampleRate, extras);
    // Fallback path: the cache is drawn with its top-left at the plot area's corner.
    painter.drawImage(rcPlot.topLeft(), cache);
}

QImage RenderCapturePlot(int nWidth, int nHeight, const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES],
                         int nChannels, int nSampleRate, const CAPTUREPLOTEXTRAS& extras)
{
    // A side below 1 or above 16384 is rejected before allocating; at 16384 × 16384 an RGB32 image
    // already takes 1 GiB.
    if (nWidth < 1 || nHeight < 1 || nWidth > kMaxSide || nHeight > kMaxSide)
        return QImage();
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    // The allocation can still fail, and the null image is then returned as it is.
    if (!image.isNull())
        RenderCapturePlotImage(image, capture, nChannels, nSampleRate, extras);
    return image;
}

BOOL SaveCapturePlotPng(const std::string& strPath, int nWidth, int nHeight,
                        const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES], int nChannels,
                        int nSampleRate, const CAPTUREPLOTEXTRAS& extras)
{
    QImage image = RenderCapturePlot(nWidth, nHeight, capture, nChannels, nSampleRate, extras);
    // A rejected size and an empty path both give FALSE, and no file is written.
    if (image.isNull() || strPath.empty())
        return FALSE;
    return image.save(QString::fromStdString(strPath), "PNG") ? TRUE : FALSE;
}
