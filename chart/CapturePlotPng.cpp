#include "chart/CapturePlotPng.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include "platform/draw/CPainterDC.h"

namespace {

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
        const QRect plot = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top) & all;
        if (plot.isEmpty()) {
            painter.fillRect(all, Qt::white);
        } else {
            painter.fillRect(QRect(0, 0, all.width(), plot.top()), Qt::white);
            painter.fillRect(QRect(0, plot.top(), plot.left(), plot.height()), Qt::white);
            painter.fillRect(QRect(plot.right() + 1, plot.top(), all.right() - plot.right(), plot.height()), Qt::white);
            painter.fillRect(QRect(0, plot.bottom() + 1, all.width(), all.bottom() - plot.bottom()), Qt::white);
        }
    }
    // Whole pixels only: lines and glyphs land on the same pixels as at the origin.
    painter.translate(-nLeft, -nTop);
    {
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
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    if (image.isNull())
        return;
    Render(image, r.left, r.top, client, capture, nChannels, nSampleRate, extras, false);
}

void RenderCapturePlotImage(QImage& image, const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES], int nChannels,
                            int nSampleRate, const CAPTUREPLOTEXTRAS& extras)
{
    Render(image, 0, 0, RECT{0, 0, image.width(), image.height()}, capture, nChannels, nSampleRate, extras, true);
}

QImage RenderCapturePlot(int nWidth, int nHeight, const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES],
                         int nChannels, int nSampleRate, const CAPTUREPLOTEXTRAS& extras)
{
    if (nWidth < 1 || nHeight < 1 || nWidth > kMaxSide || nHeight > kMaxSide)
        return QImage();
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    if (!image.isNull())
        RenderCapturePlotImage(image, capture, nChannels, nSampleRate, extras);
    return image;
}

BOOL SaveCapturePlotPng(const std::string& strPath, int nWidth, int nHeight,
                        const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES], int nChannels,
                        int nSampleRate, const CAPTUREPLOTEXTRAS& extras)
{
    QImage image = RenderCapturePlot(nWidth, nHeight, capture, nChannels, nSampleRate, extras);
    if (image.isNull() || strPath.empty())
        return FALSE;
    return image.save(QString::fromStdString(strPath), "PNG") ? TRUE : FALSE;
}
