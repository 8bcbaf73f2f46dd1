// Layout of the plot inside the chart rectangle, the frame, ticks, labels and titles.
#include <algorithm>

#include "chart/CGraph.h"
#include "chart/ChartFont.h"
#include "chart/Markers.h"
#include "chart/NumberText.h"

namespace {

constexpr double kTitleFontSize = 15;
constexpr int kTickIntervals = 3;
constexpr int kMinDataArea = 10;

}  // namespace

// Settles the range and picks the tick span, extending the range out to the ticks when
// m_bExtendToTicks is set. It then returns the room the axis labels need: for x, one digit height
// plus 4; for y, the widest tick label counted in widths of "8", plus 4. For example, a
// 5-character label with a 7-pixel "8" gives 39.
int CGraph::ComputeTicks(char cAxis, int nIntervals, double& dMin, double& dMax, double& dFirst,
                         double& dLast, double& dStep)
{
    graph::SettleRange(dMin, dMax);
    graph::TICKS t = graph::ComputeTickSpan(nIntervals, dMin, dMax, m_bExtendToTicks);
    dFirst = t.dFirst;
    dLast = t.dLast;
    dStep = t.dStep;
    // Without a DC the text size is zero, so only the 4-pixel padding is returned.
    SIZE size8 = m_pDC ? m_pDC->GetTextExtent("8") : SIZE{};
    if (cAxis != 'y')
        return size8.cy + 4;
    int nLongest = 0;
    graph::ForEachTick(t, 0.5, [&](double v) {
        nLongest = std::max(nLongest,
                            graph::CountChars(graph::FormatTickLabel(v, t.dStep, m_bYEngineering)));
    });
    return nLongest * size8.cx + 4;
}

int CGraph::DrawAxes()
{
    // The label font stays selected through ComputeTicks and DrawTicks, so their measurements of
    // "8" match the drawn labels. It is put back before DrawTitles selects its own fonts, and also
    // on the early return below.
    LOGFONT lfLabel = MakeChartFont(LabelFontHeight(m_dScale));
    CFont fontLabel;
    fontLabel.CreateFontIndirect(&lfLabel);
    CFont* pOldFont = m_pDC->SelectObject(&fontLabel);

    graph::SettleRange(m_dXMin, m_dXMax);
    graph::SettleRange(m_dYMin, m_dYMax);

    RECT rc = m_rect;
    // Room for each axis title: the x title's band comes off the bottom and the y title's band off
    // the left.
    int nTitleBand = graph::TruncToInt(kTitleFontSize * m_dScale + 0.5);
    if (!m_strXLabel.empty())
        rc.bottom -= nTitleBand;
    if (!m_strYLabel.empty())
        rc.left += nTitleBand;
    m_rcFrame = rc;
    // Inner margins between the frame and the data area, as fractions of the whole chart rectangle
    // set by m_nXMarginDiv and m_nYMarginDiv.
    int mx = (m_rect.right - m_rect.left) / m_nXMarginDiv;
    int my = (m_rect.bottom - m_rect.top) / m_nYMarginDiv;

    graph::TICKS yTicks;
    graph::TICKS xTicks;
    // The y ticks come first because the y label width moves the frame's left edge; ComputeTicks
    // may also widen m_dYMin and m_dYMax out to the tick span.
    int wy = ComputeTicks('y', kTickIntervals, m_dYMin, m_dYMax, yTicks.dFirst, yTicks.dLast,
                          yTicks.dStep);
    m_rcFrame.left = rc.left + wy;
    int hx = ComputeTicks('x', kTickIntervals, m_dXMin, m_dXMax, xTicks.dFirst, xTicks.dLast,
                          xTicks.dStep);
    // The x label band is taken off the bottom, less 6 pixels of overlap; at the top, 9 marker
    // units stay free, as far as a marker shape reaches.
    m_rcFrame.bottom = rc.bottom - hx + 6;
    m_rcFrame.top = rc.top + 9 * g_nMarkerUnit;
    m_rcFrame.right = m_rect.right;

    int left = m_rcFrame.left + mx;
    int top = m_rcFrame.top + my;
    int right = m_rcFrame.right - mx;
    int bottom = m_rcFrame.bottom - my;

    // Keep the last x label inside the chart: pull the data area in by its overhang.
    int w = m_pDC->GetTextExtent(graph::FormatG(xTicks.dLast)).cx;
    // p is the last x tick's offset from left at the current scale, and d is how far inside
    // m_rect.right its centred label ends. Example: right edge 500, left 100, p 380, label 60 wide
    // gives d = -11, so right moves in by 11.
    int p = graph::TruncToInt((right - left) / (m_dXMax - m_dXMin) * (xTicks.dLast - m_dXMin) + 0.5);
    int d = m_rect.right - p - left - w / 2 - 1;
    if (d < 0)
        right += d;

    // A data area this small leaves the chart undrawn; returning 0 makes Draw stop before markers
    // and curves.
    if (right - left < kMinDataArea || bottom - top < kMinDataArea) {
        m_pDC->SelectObject(pOldFont);
        return 0;
    }
    // Pixels per world unit; (m_nX0, m_nY0) is the device point of (m_dXMin, m_dYMin), with y
    // growing downward.
    m_dXScale = (right - left) / (m_dXMax - m_dXMin);
    m_dYScale = (bottom - top) / (m_dYMax - m_dYMin);
    m_nX0 = left;
    m_nY0 = bottom;

    // The frame is drawn with the pen Draw selected.
    const RECT& f = m_rcFrame;
    m_pDC->MoveTo(f.left, f.top);
    m_pDC->LineTo(f.left, f.bottom);
    m_pDC->LineTo(f.right, f.bottom);
    m_pDC->LineTo(f.right, f.top);
    m_pDC->LineTo(f.left, f.top);

    DrawTicks(xTicks, yTicks, rc);
    m_pDC->SelectObject(pOldFont);
    DrawTitles(rc);
    return 1;
}

void CGraph::DrawTicks(const graph::TICKS& xTicks, const graph::TICKS& yTicks, const RECT& rc)
{
    CPen penTick;
    if (m_bGrid)
        penTick.CreatePen(m_nGridStyle, 1, m_crGrid);
    else
        penTick.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* pOldPen = m_pDC->SelectObject(&penTick);

    const RECT& f = m_rcFrame;
    // Tick length is a hundredth of the chart width, at least 3 pixels; with a grid, ticks span
    // the whole frame, so ticks from opposite sides meet as grid lines.
    int t = std::max((m_rect.right - m_rect.left) / 100, 3);
    if (m_bGrid)
        t = f.bottom - f.top;
    SIZE size8 = m_pDC->GetTextExtent("8");
    int cx = size8.cx;
    int cy = size8.cy;

    graph::ForEachTick(xTicks, 1.0 / 3, [&](double v) {
        int px = graph::TruncToInt(m_nX0 + (v - m_dXMin) * m_dXScale + 0.5);
        // Each x tick is drawn inward from both the top and the bottom of the frame, and its label
        // is centred under it at one "8" width per character.
        m_pDC->MoveTo(px, f.top);
        m_pDC->LineTo(px, f.top + t);
        m_pDC->MoveTo(px, f.bottom - 1);
        m_pDC->LineTo(px, f.bottom - 1 - t);
        std::string s = graph::FormatTickLabel(v, xTicks.dStep, m_bXEngineering);
        m_pDC->TextOut(px - (graph::CountChars(s) * cx) / 2, f.bottom + cy / 6, s);
    });

    if (m_bGrid)
        t = f.right - f.left;
    graph::ForEachTick(yTicks, 1.0 / 3, [&](double v) {
        int py = graph::TruncToInt(m_nY0 - (v - m_dYMin) * m_dYScale + 0.5);
        m_pDC->MoveTo(f.left, py);
        m_pDC->LineTo(f.left + t, py);
        m_pDC->MoveTo(f.right - 1, py);
        m_pDC->LineTo(f.right - 1 - t, py);
        std::string s = graph::FormatTickLabel(v, yTicks.dStep, m_bYEngineering);
        // Y labels are centred horizontally between rc.left and the frame's left edge, and
        // vertically on their tick.
        m_pDC->TextOut((f.left + rc.left - graph::CountChars(s) * cx) / 2, py - cy / 2, s);
    });
    m_pDC->SelectObject(pOldPen);
}

void CGraph::DrawTitles(const RECT& rc)
{
    int nHeight = graph::TruncToInt(kTitleFontSize * m_dScale + 0.5);
    if (!m_strXLabel.empty()) {
        LOGFONT lf = MakeChartFont(nHeight, 0);
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* pOld = m_pDC->SelectObject(&font);
        // The x title is centred in the band below rc.bottom, running from the frame's left edge
        // to the chart's right edge.
        RECT band{m_rcFrame.left, rc.bottom, m_rect.right, m_rect.bottom};
        m_pDC->DrawText(m_strXLabel, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        m_pDC->SelectObject(pOld);
    }
    if (!m_strYLabel.empty()) {
        LOGFONT lf = MakeChartFont(nHeight, 900);
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* pOld = m_pDC->SelectObject(&font);
        int w = m_pDC->GetTextExtent(m_strYLabel).cx;
        // An escapement of 900 writes upward from the start point, so starting at (w + rc.bottom +
        // rc.top) / 2 centres a title of length w on the span from rc.top to rc.bottom.
        m_pDC->TextOut(m_rect.left, (w + rc.bottom + rc.top) / 2, m_strYLabel);
        m_pDC->SelectObject(pOld);
    }
}
