/*
 * Fills a PLOTSOURCE in place. When idle, it points at the global capture buffer. When live, it
 * points at the newest block if one has come, and copies each channel's meter readings into rows
 * that extras points at.
 */
#include "ui/LivePlot.h"

#include "acquisition/CaptureBuffers.h"

void ChoosePlot(const CAcquisition& acq, PLOTSOURCE& src)
{
    const CLiveMonitor& live = acq.Live();
    // Cleared on every call, so an idle result keeps no meters from an earlier live one.
    src.extras = CAPTUREPLOTEXTRAS();
    if (!live.IsActive()) {
        src.pCapture = g_dCapture;
        src.nChannels = acq.m_nChannels;
        return;
    }
    // Until the first block arrives the meters stand at the bottom over an empty chart.
    src.pCapture = live.HasBlock() ? live.Capture() : nullptr;
    src.nChannels = live.Channels();
    for (int j = 0; j < src.nChannels; ++j) {
        const CLevelMeter& meter = live.Meter(j);
        METERROW& row = src.meters[j];
        row.strName = live.ChannelName(j).toStdString();
        row.dPeakDb = meter.PeakDb();
        row.dHeldDb = meter.HeldDb();
        row.bClip = meter.Clipped();
    }
    src.extras.pMeters = src.meters;
}
