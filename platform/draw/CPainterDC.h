#pragma once
// A device context over a QPainter: the window paints through it, and the PNG export
// paints a QImage. The painter must stay active while the context is used; its state is
// saved at construction and restored at destruction.
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPoint>
#include <QHash>
#include <QPen>
#include <QStaticText>

#include <memory>

#include "platform/draw/CDC.h"
#include "platform/draw/ImageLines.h"

class QPainter;

class CPainterDC : public CDC {
public:
    // bounds: the painted device's area in device pixels.
    CPainterDC(QPainter& painter, const RECT& bounds);
    ~CPainterDC() override;

    // Fonts named in font records map to installed families; "Swiss" and an empty name
    // mean the default sans-serif.
    static QFont MakeFont(const LOGFONT& lf);

    // Texts measured and laid out in one font, kept across the thread's contexts: a chart
    // measures and draws the same labels at every paint.
    struct LAIDOUT {
        QStaticText staticText;  // prepared on first drawing
        int nAdvance = 0;
        bool bPrepared = false;
    };
    using TEXTCACHE = QHash<QString, LAIDOUT>;
    // A font record resolved, with its texts, kept the same way.
    struct FONTENTRY {
        LOGFONT lf;
        QFont font;
        QFontMetrics metrics;
        std::shared_ptr<TEXTCACHE> pTexts;
    };

protected:
    void DoLine(POINT from, POINT to) override;
    void DoPolyline(const POINT* pPoints, int nCount) override;
    void DoPolygon(const POINT* pPoints, int nCount) override;
    void DoRectangle(const RECT& rect) override;
    void DoEllipse(const RECT& rect) override;
    void DoTextOut(int x, int y, const std::string& strText) override;
    SIZE DoTextExtent(const std::string& strText) const override;
    void DoClip() override;

private:
    void ApplyPen();
    void ApplyFont() const;
    // TRUE when a segment may go to the image directly: a solid one-pixel pen.
    BOOL DirectLines() const;
    QRect ClipRect() const;
    static const FONTENTRY& ThreadFont(const LOGFONT& lf);
    // The text in the current font.
    LAIDOUT& LaidOut(const QString& text) const;
    const QStaticText& StaticText(const QString& text) const;
    static constexpr int kMaxCachedTexts = 512;
    static constexpr int kMaxCachedFonts = 32;
    // A line the image writer declined, drawn by the painter with the same pixels.
    void PainterLine(POINT from, POINT to);

    QPainter& m_painter;
    CImageLines m_lines;
    QList<QPoint> m_points;
    LOGPEN m_penApplied;
    BOOL m_bPenApplied = FALSE;
    mutable LOGFONT m_fontApplied;
    mutable BOOL m_bFontApplied = FALSE;
    mutable QFont m_qfont;
    mutable QFontMetrics m_metrics;
    mutable std::shared_ptr<TEXTCACHE> m_pTexts;  // of the applied font
    mutable BOOL m_bFontOnPainter = FALSE;  // m_qfont is the painter's font
    BOOL m_bTextPenOnPainter = FALSE;       // the painter's pen is the text colour m_crTextPen
    COLORREF m_crTextPen = 0;
};
