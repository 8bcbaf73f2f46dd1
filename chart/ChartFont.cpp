/*
 * Builds the chart's LOGFONT and derives text sizes from the chart's width. The scale grows by 0.2
 * per 1000 pixels, so a 1000-pixel chart has scale 1.2, and its 12-point tick labels become 14
 * pixels high (12 × 1.2 + 0.5 = 14.9, truncated).
 */
#include "chart/ChartFont.h"

#include "chart/DeviceMap.h"

#include <cstring>

LOGFONT MakeChartFont(int nHeight, int nEscapement)
{
    LOGFONT lf;
    lf.lfHeight = nHeight;
    lf.lfEscapement = nEscapement;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    std::strncpy(lf.lfFaceName, "Swiss", LF_FACESIZE - 1);
    return lf;
}

double ChartScale(int nWidth)
{
    return nWidth * 0.2 / 1000 + 1;
}

int LabelFontHeight(double dScale)
{
    constexpr double kLabelFontSize = 12;
    return graph::TruncToInt(kLabelFontSize * dScale + 0.5);
}
