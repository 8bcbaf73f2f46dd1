#pragma once
// The metadata beside a recording, as `vadel-cli info` shows it.
#include "acquisition/RunMetadata.h"
#include "tools/cli/WaveInfo.h"

#include <QStringList>
#include <QTextStream>

namespace cli {

// Says "unfinished" while the state is still "recording".
void PrintMetadata(const meta::RUNMETADATA& m, const QString& strPath, QTextStream& out);
// Warns where the metadata and the file disagree.
void CheckMetadata(const meta::RUNMETADATA& m, const WAVEINFO& info, QStringList& warnings);

}  // namespace cli
