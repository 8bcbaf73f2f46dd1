// The column beside the capture plot, on the recording surface: level meters during a run,
// a legend for the export, and the chart giving up the room for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/CapturePlot.h"
#include "chart/PlotPanel.h"
#include "platform/draw/CRecordingDC.h"
#include "tests/chart/SyntheticCapture.h"

namespace {

double g_capture[CAPTURE_CHANNELS][CAPTURE_FRAMES];
const RECT kClient{0, 0, 1000, 600};

std::vector<std::string> Texts(const CRecordingDC& dc)
{
    std::vector<std::string> texts;
    for (const DCCALL& call : dc.Calls(DCOP::TextOut))
        texts.push_back(call.strText);
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& str)
{
    return std::find(texts.begin(), texts.end(), str) != texts.end();
}

// Rectangles filled with a colour, in drawing order.
std::vector<DCCALL> Filled(const CRecordingDC& dc, COLORREF cr)
{
    std::vector<DCCALL> found;
    for (const DCCALL& call : dc.Calls(DCOP::Rectangle))
        if (call.crBrush == cr)
            found.push_back(call);
    return found;
}

int Width(const DCCALL& rect) { return rect.pts[1].x - rect.pts[0].x; }

}  // namespace

TEST(PlotPanel, MetersShowNamePeakBarHeldMarkAndClip)
{
    const METERROW rows[] = {
        {"Left", -6.0, -3.0, false},
        {"Right", -30.0, -30.0, true},
        {"Rear", kMeterSilentDb, kMeterSilentDb, false},
    };
    const RECT panel{800, 66, 996, 596};
    CRecordingDC dc;
    DrawLevelMeters(dc, panel, rows, 3, 14);

    const auto texts = Texts(dc);
    for (const char* psz : {"Left", "Right", "Rear", "-6.0", "-30.0", "-inf"})
        EXPECT_TRUE(Has(texts, psz)) << psz;
    // Each row's swatch is in its curve's colour.
    for (int j = 0; j < 3; ++j)
        EXPECT_FALSE(Filled(dc, CaptureColor(j)).empty()) << j;

    // One clip mark lit, on the second row; every call stays inside the panel.
    const auto lit = Filled(dc, kClipColor);
    ASSERT_EQ(lit.size(), 1u);
    const auto amber = Filled(dc, RGB(240, 160, 0));
    const auto green = Filled(dc, RGB(0, 170, 0));
    ASSERT_EQ(amber.size(), 1u) << "-6 dBFS is hot";
    ASSERT_EQ(green.size(), 1u) << "-30 dBFS is not; a silent input has no bar";
    EXPECT_GT(lit[0].pts[0].y, amber[0].pts[0].y);
    EXPECT_LT(std::abs(lit[0].pts[0].y - green[0].pts[0].y), 2);
    // The bar's length follows the level: -6 dBFS is 9/10 of the scale, -30 dBFS half.
    EXPECT_NEAR(static_cast<double>(Width(green[0])) / Width(amber[0]), 0.5 / 0.9, 0.02);
    for (const DCCALL& call : dc.Calls(DCOP::Rectangle)) {
        EXPECT_GE(call.pts[0].x, panel.left);
        EXPECT_LE(call.pts[1].x, panel.right);
        EXPECT_LE(call.pts[1].y, panel.bottom);
    }
    // The held mark of the first row stands right of its bar's end.
    const auto marks = Filled(dc, RGB(0, 0, 0));
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](const DCCALL& m) {
        return m.pts[0].y > amber[0].pts[0].y - 2 && m.pts[0].y < amber[0].pts[1].y && m.pts[0].x > amber[0].pts[1].x;
    }));
}

TEST(PlotPanel, ThePlotGivesItsRightColumnToTheMetersOrTheLegend)
{
    FillSines(g_capture);
    CRecordingDC plain;
    DrawCapturePlot(plain, kClient, g_capture, 2, 31250);

    METERROW meters[2] = {{"Mic2", -4.0, -4.0, false}, {"Mic1", -2.0, -2.0, false}};
    CAPTUREPLOTEXTRAS withMeters;
    withMeters.pMeters = meters;
    CRecordingDC live;
    DrawCapturePlot(live, kClient, g_capture, 2, 31250, withMeters);

    const std::string names[2] = {"Mic2", "Mic1"};
    CAPTUREPLOTEXTRAS withLegend;
    withLegend.pLegend = names;
    withLegend.bUnits = true;
    CRecordingDC legend;
    DrawCapturePlot(legend, kClient, g_capture, 2, 31250, withLegend);

    // The same white area in all three; the curves end further left beside the column.
    for (const CRecordingDC* pDc : {&plain, &live, &legend}) {
        const DCCALL area = pDc->Calls(DCOP::Rectangle).front();
        EXPECT_EQ(area.pts[0].x, 125);
        EXPECT_EQ(area.pts[1].x, 997);
    }
    auto rightmost = [](const CRecordingDC& dc) {
        int x = 0;
        for (const DCCALL& call : dc.Calls(DCOP::Polyline))
            for (const POINT& p : call.pts)
                x = std::max<int>(x, p.x);
        return x;
    };
    const RECT rcArea = CapturePlotRect(kClient);
    EXPECT_LE(rightmost(live), rcArea.right - PlotPanelWidth(rcArea));
    EXPECT_EQ(rightmost(live), rightmost(legend));
    EXPECT_GT(rightmost(plain), rightmost(live));

    EXPECT_FALSE(Has(Texts(plain), "Mic1"));
    EXPECT_TRUE(Has(Texts(live), "Mic1"));
    EXPECT_TRUE(Has(Texts(legend), "Mic2"));
    EXPECT_TRUE(Filled(legend, kClipColor).empty());
    // Units only when asked; the y title is text running upward.
    EXPECT_TRUE(Has(Texts(plain), "amplitude"));
    EXPECT_TRUE(Has(Texts(legend), "amplitude [counts]"));
    ASSERT_EQ(legend.Calls(DCOP::DrawText).size(), 1u);
    EXPECT_EQ(legend.Calls(DCOP::DrawText)[0].strText, "time [s]");
}

TEST(PlotPanel, NoColumnWhereThePlotIsTooNarrowOrEmpty)
{
    EXPECT_EQ(PlotPanelWidth(RECT{125, 65, 300, 300}), 0);
    EXPECT_EQ(PlotPanelWidth(RECT{125, 65, 1125, 300}), 200);
    EXPECT_EQ(PlotPanelWidth(RECT{125, 65, 3125, 300}), 220);

    METERROW meters[6];
    CAPTUREPLOTEXTRAS extras;
    extras.pMeters = meters;
    // Before a run's first block: no curves, the meters stand alone at the bottom of the scale.
    CRecordingDC dc;
    DrawCapturePlot(dc, kClient, nullptr, 6, 31250, extras);
    EXPECT_TRUE(dc.Calls(DCOP::Polyline).empty());
    EXPECT_TRUE(Has(Texts(dc), "-inf"));
    // Too narrow: the plot alone.
    CRecordingDC narrow;
    DrawCapturePlot(narrow, RECT{0, 0, 300, 300}, g_capture, 6, 31250, extras);
    EXPECT_FALSE(Has(Texts(narrow), "-inf"));
}
