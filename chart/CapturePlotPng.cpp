#include "chart/CapturePlotPng.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include "platform/draw/CPainterDC.h"

namespace {

constexpr int kMaxSide = 16384;

// The plot drawn into image, whose top-left pixel is (left, top) of the client area.
void Render(QImage& image, int nLeft, int nTop, const RECT& client,
            const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES], int nChannels, int nSampleRate,
            const CAPTUREPLOTEXTRAS& extras)
{
    QPainter painter(&image);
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
    Render(image, r.left, r.top, client, capture, nChannels, nSampleRate, extras);
}

QImage RenderCapturePlot(int nWidth, int nHeight, const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES],
                         int nChannels, int nSampleRate, const CAPTUREPLOTEXTRAS& extras)
{
    if (nWidth < 1 || nHeight < 1 || nWidth > kMaxSide || nHeight > kMaxSide)
        return QImage();
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    Render(image, 0, 0, RECT{0, 0, nWidth, nHeight}, capture, nChannels, nSampleRate, extras);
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
