#pragma once
// What the plot area shows: while a run streams, its newest block with a level meter per
// channel; otherwise the capture buffer, as the test capture or the last run left it.
#include "acquisition/CAcquisition.h"
#include "chart/CapturePlot.h"

struct PLOTSOURCE {
    const double (*pCapture)[CAPTURE_FRAMES] = nullptr;
    int nChannels = 0;
    METERROW meters[CAPTURE_CHANNELS];
    CAPTUREPLOTEXTRAS extras;  // points into meters: fill a PLOTSOURCE in place, never copy it
};

void ChoosePlot(const CAcquisition& acq, PLOTSOURCE& src);
