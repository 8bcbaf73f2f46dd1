#include "platform/draw/ImageLines.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

CImageLines::CImageLines(QPainter& painter)
{
    QPaintDevice* pDevice = painter.device();
    if (!pDevice || pDevice->devType() != QInternal::Image || !painter.paintEngine() ||
        painter.paintEngine()->type() != QPaintEngine::Raster)
        return;
    auto* pImage = static_cast<QImage*>(pDevice);
    QImage::Format format = pImage->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return;
    const QTransform& t = painter.worldTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::trunc(t.dx()) || t.dy() != std::trunc(t.dy()) ||
        painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        pImage->devicePixelRatio() != 1.0)
        return;
    m_pImage = pImage;
    m_nDx = static_cast<int>(t.dx());
    m_nDy = static_cast<int>(t.dy());
    m_rcImage = pImage->rect().translated(-m_nDx, -m_nDy);
}

bool CImageLines::Line(const QRect& clip, int x0, int y0, int x1, int y1, QRgb rgb)
{
    // A shared image would detach on write and the painter's pixels would go elsewhere.
    if (!m_pImage || !m_pImage->isDetached())
        return false;
    const QRect bounds = clip & m_rcImage;
    if (bounds.isEmpty())
        return true;
    // The painter has detached the image already; bits() would check again at every line.
    uchar* pBits = const_cast<uchar*>(m_pImage->constBits());
    const qsizetype nStride = m_pImage->bytesPerLine();
    const int nDx = m_nDx, nDy = m_nDy;
    const quint32 px = 0xFF000000u | rgb;
    auto put = [&](int x, int y) { reinterpret_cast<quint32*>(pBits + (y + nDy) * nStride)[x + nDx] = px; };

    if (bounds.contains(x0, y0) && bounds.contains(x1, y1)) {
        // ForEachLinePixel's steps, walked with a pointer. Its major axis advances at every
        // step, so only the minor one is a choice, made without a branch.
        const int dx = std::abs(x1 - x0);
        const int dy = -std::abs(y1 - y0);
        const qsizetype nStepX = x0 < x1 ? 1 : -1;
        const qsizetype nStepY = (y0 < y1 ? 1 : -1) * (nStride / 4);
        quint32* p = reinterpret_cast<quint32*>(pBits + (y0 + nDy) * nStride) + (x0 + nDx);
        int err = dx + dy;
        if (dx >= -dy) {
            for (int n = dx; n > 0; --n) {
                *p = px;
                const bool bMinor = 2 * err <= dx;
                err += dy + (bMinor ? dx : 0);
                p += nStepX + (bMinor ? nStepY : 0);
            }
        } else {
            for (int n = -dy; n > 0; --n) {
                *p = px;
                const bool bMinor = 2 * err >= dy;
                err += dx + (bMinor ? dy : 0);
                p += nStepY + (bMinor ? nStepX : 0);
            }
        }
        return true;
    }
    // Partly outside: the same pixels, those outside left out.
    if (std::max(std::abs(static_cast<long long>(x1) - x0), std::abs(static_cast<long long>(y1) - y0)) > kMaxWalkedLine)
        return false;
    const int l = bounds.left(), t = bounds.top(), r = bounds.right(), b = bounds.bottom();
    if (std::max(x0, x1) < l || std::min(x0, x1) > r || std::max(y0, y1) < t || std::min(y0, y1) > b)
        return true;
    ForEachLinePixel(x0, y0, x1, y1, [&](int x, int y) {
        if (x >= l && x <= r && y >= t && y <= b)
            put(x, y);
    });
    return true;
}
