/*
 * Draws the capture plot: a framed area fixed at (125, 65) of the client area and ending 3 pixels
 * inside its right and bottom edges, a CGraph chart inside it with each channel's first
 * CAPTURE_PLOTTED samples against time, and optionally a legend or level meters in a column at its
 * right. CapturePlotRect computes the area, and DrawCapturePlot draws into exactly that rectangle.
 */
#include "chart/CapturePlot.h"

#include <algorithm>

#include "chart/CGraph.h"
#include "chart/ChartFont.h"
#include "platform/draw/CDC.h"

namespace {

// One colour per channel row, indexed by row; CaptureColor clamps the row, so an out-of-range row
// takes the first or last colour.
constexpr COLORREF kColors[CAPTURE_CHANNELS] = {
    RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 0),
    RGB(255, 128, 0),
};
constexpr int kPlotLeft = 125;
constexpr int kPlotTop = 65;
constexpr int kMinPlotSide = 50;
constexpr int kClientInset = 3;

}  // namespace

COLORREF CaptureColor(int nRow)
{
    return kColors[std::clamp(nRow, 0, CAPTURE_CHANNELS - 1)];
}

RECT CapturePlotRect(const RECT& client)
{
    RECT r = client;
    r.left = kPlotLeft;
    // The area is never narrower than kMinPlotSide: with a 100-pixel-wide client, right would be
    // 97, which is left of 125, so it becomes 175 and the area runs past the client rather than
    // collapsing.
    r.right = std::max(r.right - kClientInset, r.left + kMinPlotSide);
    r.top = kPlotTop;
    r.bottom = std::max(r.bottom - kClientInset, r.top + kMinPlotSide);
    return r;
}

void DrawCapturePlot(CDC& dc, RECT client, const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES],
                     int nChannels, int nSampleRate, const CAPTUREPLOTEXTRAS& extras)
{
    const RECT rcArea = CapturePlotRect(client);
    dc.Rectangle(&rcArea);
    // Clamped so that kColors[j] and capture[j] below stay within the six rows.
    const int n = std::clamp(nChannels, 0, CAPTURE_CHANNELS);

    // A legend or the meters take a column at the right; the chart keeps the rest.
    RECT r = rcArea;
    RECT rcPanel = rcArea;
    // The panel appears only when there is something to put in it, at least one row, and
    // PlotPanelWidth finds the area wide enough (it returns 0 otherwise).
    const bool bPanel = (extras.pLegend || extras.pMeters) && n > 0 && PlotPanelWidth(rcArea) > 0;
    if (bPanel) {
        r.right -= PlotPanelWidth(rcArea);
        // The panel starts one pixel past the chart and sits one pixel inside the frame drawn
        // above, so it does not paint over that frame.
        rcPanel.left = r.right + 1;
        rcPanel.top += 1;
        rcPanel.right -= 1;
        rcPanel.bottom -= 1;
    }

    // A rate of 0 would make every time infinite; 1 Hz still shows the sample numbers.
    double dRate = nSampleRate > 0 ? nSampleRate : 1;
    // Time of sample i in seconds: at 48000 Hz, x[199] is about 0.00415 s.
    double x[CAPTURE_PLOTTED];
    for (int i = 0; i < CAPTURE_PLOTTED; ++i)
        x[i] = i / dRate;

    CGraph graph(&dc, &r);
    if (capture) {
        for (int j = 0; j < n; ++j) {
            graph.AddCurve(CAPTURE_PLOTTED, x, capture[j], GF_LINE, kColors[j], GT_DOUBLE, GT_DOUBLE,
                           1, 1, nullptr, nullptr);
        }
    }
    if (extras.bUnits)
        graph.SetLabels("time [s]", "amplitude [counts]");
    else
        graph.SetLabels("time", "amplitude");
    graph.Draw();

    if (bPanel) {
        // The chart's tick-label height at this width.
        const int nFont = LabelFontHeight(ChartScale(r.right - r.left));
        // Meters take precedence over the legend when both are given.
        if (extras.pMeters)
            DrawLevelMeters(dc, rcPanel, extras.pMeters, n, nFont);
        else
            DrawLegend(dc, rcPanel, extras.pLegend, n, nFont);
    }
}
