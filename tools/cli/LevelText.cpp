#include "tools/cli/LevelText.h"

#include "acquisition/CLevelMeter.h"

#include <cmath>

namespace cli {

namespace {

QString Db(double dDb)
{
    return dDb <= acq::kFloorDb ? QStringLiteral("-inf") : QString::number(dDb, 'f', 1);
}

}  // namespace

QString LiveLevelsText(const CLiveMonitor& live)
{
    const LIVEBLOCK& block = live.Latest();
    QStringList parts;
    for (int j = 0; j < live.Channels(); ++j) {
        QString strPart = live.ChannelName(j) + QLatin1Char(' ') + Db(live.Meter(j).PeakDb());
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
        for (int j = 0; j < levels.Channels() && j < live.Channels(); ++j) {
            const double dRms = levels.Rms(j);
            const double dRmsDb = dRms > 0 ? std::max(acq::kFloorDb, 20.0 * std::log10(dRms / kFullScale)) : acq::kFloorDb;
            lines << QStringLiteral("%1: peak %2 dBFS, RMS %3 dBFS, %4 clipped samples")
                         .arg(live.ChannelName(j), Db(acq::PeakDbfs(levels.Peak(j))), Db(dRmsDb))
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
