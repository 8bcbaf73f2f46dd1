/*
 * Turns a CLiveMonitor's meters and a finished run's CLevelStats into text for the record command:
 * one line for the latest levels, several for the summary. Channel names come from the monitor in
 * both.
 */
#include "tools/cli/LevelText.h"

#include "acquisition/CLevelMeter.h"

#include <algorithm>

namespace cli {

QString LiveLevelsText(const CLiveMonitor& live)
{
    const LIVEBLOCK& block = live.Latest();
    QStringList parts;
    for (int j = 0; j < live.Channels(); ++j) {
        QString strPart = live.ChannelName(j) + QLatin1Char(' ') + acq::FormatDb(live.Meter(j).PeakDb());
        // The clip count appears only for a channel with clipped samples.
        if (block.nClips[j] > 0)
            strPart += QStringLiteral(" CLIP %1").arg(block.nClips[j]);
        parts << strPart;
    }
    return QStringLiteral("Levels (dBFS): ") + parts.join(QStringLiteral("  "));
}

QStringList RunSummary(const CLiveMonitor& live, const RUNRESULT& run)
{
    QStringList lines;
    const CLevelStats& levels = run.levels;
    if (levels.Blocks() > 0) {
        // Bounded by both channel counts, so a name is asked only for a channel the monitor has.
        // With no blocks there are no per-channel lines, only the data line.
        for (int j = 0; j < levels.Channels() && j < live.Channels(); ++j) {
            lines << QStringLiteral("%1: peak %2 dBFS, RMS %3 dBFS, %4 clipped samples")
                         .arg(live.ChannelName(j), acq::FormatDb(acq::PeakDbfs(levels.Peak(j))), acq::FormatDb(acq::Dbfs(levels.Rms(j))))
                         .arg(levels.Clips(j));
        }
    }
    lines << QStringLiteral("Data: %1 blocks received, %2 expected by the clock, %3 bytes lost")
                 .arg(levels.Blocks())
                 .arg(std::max(live.ExpectedBlocks(), levels.Blocks()))
                 .arg(run.nLostBytes);
    return lines;
}

}  // namespace cli
