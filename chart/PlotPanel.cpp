/*
 * Draws the column beside the capture plot: either a legend of coloured swatches and names, or,
 * for each row, a name, a peak readout and a level bar with a held-peak mark and a clip square.
 * PlotPanelWidth decides whether there is room for the column. CPanelText selects the font, black
 * text and a transparent background for one draw, then puts back the DC's previous settings. Row
 * colours come from CaptureColor, so each row matches its line in the plot.
 */
#include "chart/PlotPanel.h"

#include <algorithm>
#include <cstdio>

#include "chart/CapturePlot.h"
#include "chart/ChartFont.h"
#include "platform/draw/CDC.h"

namespace {

// The panel is a fifth of the plot area's width, kept within 110..220.
constexpr int kMinPanel = 110;
constexpr int kMaxPanel = 220;
constexpr int kMargin = 6;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 170, 0);
constexpr COLORREF kAmber = RGB(240, 160, 0);

// Draws nothing for an empty or inverted rectangle, and puts back the DC's pen and brush
// afterwards.
void FillRect(CDC& dc, int l, int t, int r, int b, COLORREF crEdge, COLORREF crFill)
{
    if (r <= l || b <= t)
        return;
    CPen pen(PS_SOLID, 1, crEdge);
    CBrush brush(crFill);
    CPen* pOldPen = dc.SelectObject(&pen);
    CBrush* pOldBrush = dc.SelectObject(&brush);
    dc.Rectangle(l, t, r, b);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

// Swatch and name; returns the x where the name ends.
int NameCell(CDC& dc, int x, int y, int h, int nRow, const std::string& strName)
{
    const COLORREF cr = CaptureColor(nRow);
    // The swatch is h / 2 + 1 square and centred on the text line: for h = 12 it spans x to x + 7
    // and y + 3 to y + 10, and the name starts at x + 11.
    FillRect(dc, x, y + h / 4, x + h / 2 + 1, y + h / 4 + h / 2 + 1, cr, cr);
    const int xText = x + h / 2 + 1 + h / 3;
    dc.TextOut(xText, y, strName);
    return xText + dc.GetTextExtent(strName).cx;
}

class CPanelText {
public:
    CPanelText(CDC& dc, int nHeight) : m_dc(dc)
    {
        LOGFONT lf = MakeChartFont(nHeight);
        m_font.CreateFontIndirect(&lf);
        m_pOldFont = dc.SelectObject(&m_font);
        m_crOldText = dc.SetTextColor(kBlack);
        m_nOldMode = dc.SetBkMode(TRANSPARENT);
    }
    ~CPanelText()
    {
        m_dc.SetBkMode(m_nOldMode);
        m_dc.SetTextColor(m_crOldText);
        m_dc.SelectObject(m_pOldFont);
    }

private:
    CDC& m_dc;
    CFont m_font;
    CFont* m_pOldFont;
    COLORREF m_crOldText;
    int m_nOldMode;
};

}  // namespace

int PlotPanelWidth(const RECT& rcPlot)
{
    const int w = rcPlot.right - rcPlot.left;
    const int nPanel = std::clamp(w / 5, kMinPanel, kMaxPanel);
    // A panel is given only when the chart keeps at least twice its width. For 400 wide, 400 / 5 =
    // 80 is raised to 110 and 400 ≥ 330, so the panel is 110; for 329 wide the result is 0.
    return w >= 3 * nPanel ? nPanel : 0;
}

void DrawLegend(CDC& dc, const RECT& rcPanel, const std::string* pNames, int nRows, int nFontHeight)
{
    if (!pNames || nRows < 1)
        return;
    CPanelText text(dc, nFontHeight);
    const int h = std::max(1, nFontHeight);
    const int x = rcPanel.left + kMargin;
    int y = rcPanel.top + kMargin + h / 2;
    // Rows are h + h / 3 apart, and drawing stops at the first row that would pass the panel's
    // bottom.
    for (int j = 0; j < nRows && y + h <= rcPanel.bottom; ++j, y += h + h / 3)
        NameCell(dc, x, y, h, j, pNames[j]);
}

void DrawLevelMeters(CDC& dc, const RECT& rcPanel, const METERROW* pRows, int nRows, int nFontHeight)
{
    if (!pRows || nRows < 1)
        return;
    CPanelText text(dc, nFontHeight);
    const int h = std::max(1, nFontHeight);
    // The bar is at least 6 pixels high, and the clip square at its right end is as wide as the
    // bar is high.
    const int hBar = std::max(6, h * 2 / 3);
    const int x0 = rcPanel.left + kMargin;
    const int x1 = rcPanel.right - kMargin;
    const int xClip = x1 - hBar;           // the clip mark: a square at the bar's end
    const int xBarEnd = xClip - 3;
    // No meters are drawn when fewer than 20 pixels are left for the bar.
    if (xBarEnd - x0 < 20)
        return;
    auto toX = [&](double dDb) {
        // Maps dB linearly from kMeterFloorDb at the bar's left to 0 dB at its right, clamped to
        // those ends and kept inside the bar's 1-pixel border.
        const double d = std::clamp((dDb - kMeterFloorDb) / -kMeterFloorDb, 0.0, 1.0);
        return x0 + 1 + static_cast<int>(d * (xBarEnd - x0 - 2));
    };

    int y = rcPanel.top + kMargin + h / 2;
    // Each row takes h + 2 + hBar + h / 2 + 2 pixels, and a row is drawn only when its bar fits
    // above the panel's bottom.
    for (int j = 0; j < nRows && y + h + 2 + hBar <= rcPanel.bottom; ++j) {
        const METERROW& row = pRows[j];
        NameCell(dc, x0, y, h, j, row.strName);
        char szPeak[16];
        // A peak at or below kMeterSilentDb reads "-inf"; any other peak shows one decimal.
        if (row.dPeakDb <= kMeterSilentDb)
            std::snprintf(szPeak, sizeof szPeak, "-inf");
        else
            std::snprintf(szPeak, sizeof szPeak, "%.1f", row.dPeakDb);
        dc.TextOut(x1 - dc.GetTextExtent(szPeak).cx, y, szPeak);

        const int yBar = y + h + 2;
        FillRect(dc, x0, yBar, xBarEnd, yBar + hBar, kBlack, kWhite);
        const int xPeak = toX(row.dPeakDb);
        // The bar turns amber at kMeterHotDb and above.
        const COLORREF crBar = row.dPeakDb >= kMeterHotDb ? kAmber : kGreen;
        FillRect(dc, x0 + 1, yBar + 1, xPeak, yBar + hBar - 1, crBar, crBar);
        // The held mark is 2 pixels wide and ends at the held level. It appears only above the
        // floor and is never drawn over the bar's left border.
        if (row.dHeldDb > kMeterFloorDb) {
            const int xHeld = std::max(x0 + 2, toX(row.dHeldDb));
            FillRect(dc, xHeld - 2, yBar + 1, xHeld, yBar + hBar - 1, kBlack, kBlack);
        }
        // The clip square is filled with kClipColor when the row has clipped, and white otherwise.
        FillRect(dc, xClip, yBar, x1, yBar + hBar, kBlack, row.bClip ? kClipColor : kWhite);
        y = yBar + hBar + h / 2 + 2;
    }
}
