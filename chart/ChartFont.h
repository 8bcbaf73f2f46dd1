#pragma once
// The one typeface of the chart: labels, titles and the level panel share it, so a surface
// creates each size once.
#include "platform/draw/CDC.h"

// nEscapement in tenths of a degree: 900 writes upward.
LOGFONT MakeChartFont(int nHeight, int nEscapement = 0);

// How much larger than at its nominal size a chart this wide draws its texts and markers.
double ChartScale(int nWidth);
// The tick labels' height at a chart's scale.
int LabelFontHeight(double dScale);
