#pragma once
// The channels' levels in words, for vadel-cli record: while it runs, and in its summary.
#include "acquisition/CLiveMonitor.h"
#include "acquisition/CRecordRun.h"

#include <QString>
#include <QStringList>

namespace cli {

// "Levels (dBFS): Mic6 -18.3  Mic5 -12.3 CLIP 240": each channel's peak of the last
// ~200 ms, with the clipped samples counted so far where there are any.
QString LiveLevelsText(const CLiveMonitor& live);

// One line per channel over the whole run: peak and RMS in dBFS, clipped samples. Then the
// data accounting: blocks received against those the clock expected, bytes lost.
QStringList RunSummary(const CLiveMonitor& live, const RUNRESULT& run);

}  // namespace cli
