#pragma once
// The column beside the capture plot: a legend of its curves, or during a recording one
// level meter per channel. Drawn through the device context, like the chart.
#include <string>

#include "platform/Types.h"

class CDC;

inline constexpr double kMeterSilentDb = -96.0;  // no signal at all: shown as "-inf"

struct METERROW {
    std::string strName;                // the channel's signal name, UTF-8
    double dPeakDb = kMeterSilentDb;    // peak of the last ~200 ms, dBFS
    double dHeldDb = kMeterSilentDb;    // held peak, dBFS
    bool bClip = false;        // a sample reached full scale since the run started
};

inline constexpr double kMeterFloorDb = -60.0;  // the bar's left end; 0 dBFS its right end
inline constexpr double kMeterHotDb = -6.0;     // the bar turns from green to amber here
inline constexpr COLORREF kClipColor = RGB(230, 0, 0);

// Width of the column for a plot area; 0 when the area is too narrow to give one up.
int PlotPanelWidth(const RECT& rcPlot);

// Row j carries a swatch in the colour of curve j and the name; a meter row adds the peak
// in dBFS, a bar from kMeterFloorDb to 0 dBFS with a mark at the held peak, and the clip
// mark. nFontHeight: the text height in pixels.
void DrawLegend(CDC& dc, const RECT& rcPanel, const std::string* pNames, int nRows, int nFontHeight);
void DrawLevelMeters(CDC& dc, const RECT& rcPanel, const METERROW* pRows, int nRows, int nFontHeight);
