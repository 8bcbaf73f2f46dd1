// Arbitrary bytes as a file given to `info` and `repair`: their own parsers (the trailer, the
// chunk walk, the look for a surviving trailer) must neither crash, read outside their
// buffers, nor run away, with or without the names a run's metadata expects.
#include "tools/cli/RecordingRepair.h"
#include "tools/cli/WaveInfo.h"
#include "wavefile/CWaveFile.h"

#include "fuzz/FuzzInput.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string& strPath = fuzz::InputFile(pData, nSize);
    static const QStringList kNames{"Mic1", "Mic2", "Mic3", "Mic4", "Mic5", "Mic6"};
    for (const QStringList* pExpected : {static_cast<const QStringList*>(nullptr), &kNames}) {
        cli::WAVEINFO info;
        QString strError;
        if (cli::ReadWaveInfo(QString::fromStdString(strPath), info, strError, pExpected)) {
            Check(info.names.size() <= 6, "more than six names");
            Check(info.qwLength == nSize, "length");
        }
        CWaveFile wave;
        Check(wave.OpenRead(strPath) == TRUE, "cannot open the input");
        const cli::REPAIRPLAN plan = cli::PlanRepair(wave, pExpected);
        if (plan.nState == cli::RECORDINGSTATE::Repairable || plan.nState == cli::RECORDINGSTATE::Sound) {
            Check(plan.nChannels >= 1 && plan.nChannels <= 6, "channels");
            Check(44 + std::uint64_t(plan.dwBlocks) * plan.dwBlockBytes <= nSize, "blocks beyond the file");
        }
        if (plan.nState == cli::RECORDINGSTATE::Repairable)
            Check(44 + std::uint64_t(plan.dwBlocks) * plan.dwBlockBytes + plan.qwTail == nSize, "tail");
    }
    return 0;
}
