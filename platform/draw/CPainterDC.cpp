/*
 * Carries out the base device context's drawing calls on a QPainter, whose state is saved at
 * construction and restored at destruction. Pen and font records become Qt objects only when they
 * change, tracked by the applied copies and the on-painter flags, which every step that sets its
 * own pen clears. Solid one-pixel lines go first to CImageLines, which writes the image's pixels
 * directly; lines it declines are drawn point by point or by the painter. Resolved fonts, with
 * their metrics and a cache of measured and laid-out texts, are kept per thread and shared across
 * contexts.
 */
#include "platform/draw/CPainterDC.h"

#include <QPainter>
#include <QPoint>
#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <QPolygon>
#include <QStaticText>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QColor ToQColor(COLORREF cr)
{
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

QString ToQString(const std::string& str)
{
    return QString::fromUtf8(str.data(), static_cast<qsizetype>(str.size()));
}

// Compares only the fields MakeFont reads, so records that differ elsewhere, such as in
// escapement, share one cached font; DoTextOut reads escapement from the current font itself.
BOOL SamePen(const LOGPEN& a, const LOGPEN& b)
{
    return a.lopnStyle == b.lopnStyle && a.lopnWidth == b.lopnWidth && a.lopnColor == b.lopnColor;
}

BOOL SameFont(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut &&
           a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// Rectangles and ellipses cover left..right-1; a one-pixel outline of QRect(x, y, w, h)
// covers x..x+w, hence the width less one.
QRect OutlineRect(const RECT& rc)
{
    // For example left 10 and right 15 give width 4, so the outline covers columns 10 to 14.
    return QRect(rc.left, rc.top, rc.right - rc.left - 1, rc.bottom - rc.top - 1);
}

}  // namespace

CPainterDC::CPainterDC(QPainter& painter, const RECT& bounds)
    : CDC(bounds), m_painter(painter), m_lines(painter), m_metrics(QFont())
{
    // Saved so the destructor's restore undoes every pen, brush, font, hint and clip change made
    // through this context.
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setClipping(false);
}

CPainterDC::~CPainterDC()
{
    m_painter.restore();
}

QFont CPainterDC::MakeFont(const LOGFONT& lf)
{
    QFont font;
    // The name may fill all LF_FACESIZE bytes with no terminator, hence strnlen.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    if (face.empty() || face == "Swiss" || (lf.lfPitchAndFamily & 0xF0) == FF_SWISS) {
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamilies({ToQString(face), QStringLiteral("DejaVu Sans")});
    }
    // Zero means 16 pixels and a negative height its magnitude, taken in long long so the most
    // negative int cannot overflow; -12 gives 12.
    long long h = lf.lfHeight == 0 ? 16 : (lf.lfHeight < 0 ? -static_cast<long long>(lf.lfHeight)
                                                            : lf.lfHeight);
    // Beyond this a glyph costs more to raster than any plot is worth.
    int nPixels = static_cast<int>(std::clamp<long long>(h, 1, 2000));
    font.setPixelSize(nPixels);
    if (lf.lfHeight >= 0) {
        // A positive height is the whole character cell, not the em: shrink the em until
        // the line fits, so text stays inside the bands laid out for it.
        int nCell = QFontMetrics(font).height();
        if (nCell > nPixels)
            font.setPixelSize(std::max(1, (nPixels * nPixels + nCell / 2) / nCell));
    }
    font.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

void CPainterDC::ApplyPen()
{
    const LOGPEN& lp = GetCurrentPen();
    // Building a QPen is skipped while the applied copy still matches the current pen.
    if (m_bPenApplied && SamePen(lp, m_penApplied))
        return;
    QPen pen(ToQColor(lp.lopnColor));
    // A zero or negative width still draws one pixel wide.
    int nWidth = std::clamp(lp.lopnWidth, 1, 1000);
    pen.setWidth(nWidth);
    // The cosmetic stroker is many times faster than outlining a one-pixel path.
    pen.setCosmetic(nWidth == 1);
    // A flat cap leaves out a one-pixel line's last pixel, as the chart's lines expect.
    pen.setCapStyle(nWidth == 1 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(nWidth == 1 ? Qt::MiterJoin : Qt::RoundJoin);
    if (lp.lopnStyle == PS_DOT)
        pen.setDashPattern({1.0, 1.0});
    else if (lp.lopnStyle == PS_DASH)
        pen.setDashPattern({6.0, 2.0});
    m_painter.setPen(pen);
    m_penApplied = lp;
    m_bPenApplied = TRUE;
    // The painter's pen is no longer the text colour, so DoTextOut must set it again.
    m_bTextPenOnPainter = FALSE;
}

void CPainterDC::ApplyFont() const
{
    const LOGFONT& lf = GetCurrentFont();
    if (m_bFontApplied && SameFont(lf, m_fontApplied))
        return;
    // Resolving a font costs more than a label: each paint asks for the same few.
    const FONTENTRY& entry = ThreadFont(lf);
    // The entry is copied out because the thread cache may be cleared or grown later; the shared
    // text cache stays alive through m_pTexts.
    m_qfont = entry.font;
    m_metrics = entry.metrics;
    m_pTexts = entry.pTexts;
    // The font reaches the painter only when text is drawn; measuring needs just the metrics.
    m_bFontOnPainter = FALSE;
    m_fontApplied = lf;
    m_bFontApplied = TRUE;
}

BOOL CPainterDC::DirectLines() const
{
    const LOGPEN& lp = GetCurrentPen();
    return m_lines.IsUsable() && lp.lopnStyle == PS_SOLID && lp.lopnWidth <= 1;
}

QRect CPainterDC::ClipRect() const
{
    RECT rc;
    GetClipBox(&rc);
    // Right and bottom are exclusive, so the width is right minus left.
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void CPainterDC::PainterLine(POINT from, POINT to)
{
    const LOGPEN& lp = GetCurrentPen();
    const long long nSpan = std::max(std::abs(static_cast<long long>(to.x) - from.x),
                                     std::abs(static_cast<long long>(to.y) - from.y));
    // Only solid one-pixel lines short enough to walk are drawn point by point; the rest go to the
    // stroker with the applied pen.
    if (lp.lopnStyle == PS_SOLID && lp.lopnWidth <= 1 && nSpan <= kMaxWalkedLine) {
        // The device context's pixels, not the stroker's (see ImageLines.h).
        m_points.clear();
        ForEachLinePixel(from.x, from.y, to.x, to.y, [this](int x, int y) { m_points.append(QPoint(x, y)); });
        QPen pen(ToQColor(lp.lopnColor), 1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::SquareCap);
        m_painter.setPen(pen);
        // The painter now holds a pen that is neither the applied pen nor the text pen, so both
        // flags drop.
        m_bPenApplied = FALSE;
        m_bTextPenOnPainter = FALSE;
        m_painter.drawPoints(m_points.constData(), static_cast<int>(m_points.size()));
        return;
    }
    ApplyPen();
    m_painter.drawLine(from.x, from.y, to.x, to.y);
}

void CPainterDC::DoLine(POINT from, POINT to)
{
    if (DirectLines()) {
        QRgb rgb = ToQColor(GetCurrentPen().lopnColor).rgb();
        // Line returns false when the image writer declines, for instance on a shared image, and
        // the painter draws instead.
        if (m_lines.Line(ClipRect(), from.x, from.y, to.x, to.y, rgb))
            return;
    }
    PainterLine(from, to);
}

void CPainterDC::DoPolyline(const POINT* pPoints, int nCount)
{
    // Worked out once for the whole polyline; the pen cannot change between segments.
    const BOOL bDirect = DirectLines();
    const QRgb rgb = ToQColor(GetCurrentPen().lopnColor).rgb();
    const QRect clip = ClipRect();
    // Each segment leaves out its end point, which the next begins at, so joints get one pixel and
    // the final point none; fewer than two points draw nothing.
    for (int i = 1; i < nCount; ++i) {
        const POINT& a = pPoints[i - 1];
        const POINT& b = pPoints[i];
        if (!bDirect || !m_lines.Line(clip, a.x, a.y, b.x, b.y, rgb))
            PainterLine(a, b);
    }
}

void CPainterDC::DoPolygon(const POINT* pPoints, int nCount)
{
    ApplyPen();
    m_painter.setBrush(ToQColor(GetCurrentBrushColor()));
    QPolygon poly(nCount);
    for (int i = 0; i < nCount; ++i)
        poly.setPoint(i, pPoints[i].x, pPoints[i].y);
    // Where the outline overlaps itself, areas enclosed an even number of times stay unfilled.
    m_painter.drawPolygon(poly, Qt::OddEvenFill);
}

void CPainterDC::DoRectangle(const RECT& rect)
{
    // A rectangle with zero or negative width or height draws nothing, which also keeps
    // OutlineRect's sizes from going negative.
    if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1)
        return;
    ApplyPen();
    m_painter.setBrush(ToQColor(GetCurrentBrushColor()));
    m_painter.drawRect(OutlineRect(rect));
}

void CPainterDC::DoEllipse(const RECT& rect)
{
    if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1)
        return;
    ApplyPen();
    m_painter.setBrush(ToQColor(GetCurrentBrushColor()));
    m_painter.drawEllipse(OutlineRect(rect));
}

void CPainterDC::DoTextOut(int x, int y, const std::string& strText)
{
    ApplyFont();
    QString text = ToQString(strText);
    int nEscapement = GetCurrentFont().lfEscapement;
    if (nEscapement == 0) {
        // A chart redraws the same labels every paint: their layout is kept, not redone.
        const QStaticText& laidOut = StaticText(text);
        if (GetBkMode() == OPAQUE)
            m_painter.fillRect(QRect(x, y, LaidOut(text).nAdvance, m_metrics.height()), ToQColor(GetBkColor()));
        if (!m_bFontOnPainter) {
            m_painter.setFont(m_qfont);
            m_bFontOnPainter = TRUE;
        }
        // The pen is set only when the painter lacks the text colour or the colour has changed.
        if (!m_bTextPenOnPainter || m_crTextPen != GetTextColor()) {
            m_painter.setPen(ToQColor(GetTextColor()));
            m_crTextPen = GetTextColor();
            m_bTextPenOnPainter = TRUE;
            m_bPenApplied = FALSE;
        }
        m_painter.drawStaticText(x, y, laidOut);
        return;
    }
    // Rotated text changes the transform, font and pen inside save and restore, so the tracked
    // flags stay true afterwards.
    m_painter.save();
    m_painter.setFont(m_qfont);
    m_painter.translate(x, y);
    if (nEscapement != 0)
        m_painter.rotate(-nEscapement / 10.0);
    if (GetBkMode() == OPAQUE) {
        m_painter.fillRect(QRect(0, 0, m_metrics.horizontalAdvance(text), m_metrics.height()),
                           ToQColor(GetBkColor()));
    }
    m_painter.setPen(ToQColor(GetTextColor()));
    m_painter.drawStaticText(0, 0, StaticText(text));
    m_painter.restore();
}

namespace {

// One cache per thread that paints; bounded, as labels change with the data.
std::vector<CPainterDC::FONTENTRY>& ThreadFonts()
{
    // Each painting thread has its own vector, so no locking is needed.
    thread_local std::vector<CPainterDC::FONTENTRY> fonts;
    return fonts;
}

// The GUI thread's fonts and texts go with the application, before its font engines do.
void ReleaseGuiThreadFonts()
{
    ThreadFonts().clear();
}

void ReleaseWithApplication()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    // Other threads' caches go with their thread-local storage; only the application's thread
    // registers a routine.
    if (!pApp || QThread::currentThread() != pApp->thread())
        return;
    // Only the application's own thread gets here.
    static QCoreApplication* s_pReleasedWith = nullptr;
    // Registered once per application instance; a later application gets its own routine.
    if (pApp != s_pReleasedWith) {
        qAddPostRoutine(ReleaseGuiThreadFonts);
        s_pReleasedWith = pApp;
    }
}

}  // namespace

const CPainterDC::FONTENTRY& CPainterDC::ThreadFont(const LOGFONT& lf)
{
    auto& fonts = ThreadFonts();
    for (const FONTENTRY& entry : fonts) {
        if (SameFont(entry.lf, lf))
            return entry;
    }
    ReleaseWithApplication();
    if (fonts.size() >= kMaxCachedFonts)
        fonts.clear();
    QFont font = MakeFont(lf);
    fonts.push_back(FONTENTRY{lf, font, QFontMetrics(font), std::make_shared<TEXTCACHE>()});
    return fonts.back();
}

CPainterDC::LAIDOUT& CPainterDC::LaidOut(const QString& text) const
{
    TEXTCACHE& texts = *m_pTexts;
    auto it = texts.find(text);
    if (it != texts.end())
        return it.value();
    // The whole cache is cleared at kMaxCachedTexts entries rather than evicting one.
    if (texts.size() >= kMaxCachedTexts)
        texts.clear();
    // The advance is measured now; layout waits for StaticText, so labels that are only measured
    // never lay out.
    return texts.insert(text, LAIDOUT{QStaticText(), m_metrics.horizontalAdvance(text), false}).value();
}

const QStaticText& CPainterDC::StaticText(const QString& text) const
{
    LAIDOUT& laidOut = LaidOut(text);
    if (!laidOut.bPrepared) {
        laidOut.staticText.setText(text);
        laidOut.staticText.setTextFormat(Qt::PlainText);
        laidOut.staticText.setPerformanceHint(QStaticText::AggressiveCaching);
        // Prepared for no transform in the current font; rotated text draws it under the painter's
        // rotation.
        laidOut.staticText.prepare(QTransform(), m_qfont);
        laidOut.bPrepared = true;
    }
    return laidOut.staticText;
}

SIZE CPainterDC::DoTextExtent(const std::string& strText) const
{
    ApplyFont();
    return SIZE{LaidOut(ToQString(strText)).nAdvance, m_metrics.height()};
}

void CPainterDC::DoClip()
{
    RECT rc;
    GetClipBox(&rc);
    // Without a clip the painter's clipping is turned off, not set to the whole box.
    if (HasClip())
        m_painter.setClipRect(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top));
    else
        m_painter.setClipping(false);
}
