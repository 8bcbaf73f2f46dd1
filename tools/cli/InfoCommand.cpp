// vadel-cli info FILE: everything a recording file declares and carries.
#include "tools/cli/CliCommand.h"
#include "tools/cli/MetadataText.h"
#include "tools/cli/WaveInfo.h"

#include "acquisition/RunMetadata.h"

#include "wavefile/WaveFormat.h"

namespace cli {

namespace {

// Prints the header fields as ReadWaveInfo read them, without checking them. Duration is frames
// over sample rate: 480000 frames at 48000 frames/s gives "10.000000 s". A zero rate is reported
// as unknown instead of being divided by.
void PrintHeader(const WAVEINFO& info, QTextStream& out)
{
    out << "Length:          " << info.qwLength << " bytes\n"
        << "RIFF:            \"" << FourCCText(info.dwRiffId) << "\", size " << info.dwRiffSize
        << ", form \"" << FourCCText(info.dwWaveId) << "\"\n"
        << "Format chunk:    \"" << FourCCText(info.dwFmtId) << "\", size " << info.dwFmtSize
        << "\n"
        << "Format tag:      " << info.wFormatTag
        << (info.wFormatTag == wavefmt::kFormatPcm ? " (PCM)" : "") << "\n"
        << "Channels:        " << info.wChannels << "\n"
        << "Sample rate:     " << info.dwSampleRate << " frames/s\n"
        << "Byte rate:       " << info.dwByteRate << " bytes/s\n"
        << "Block align:     " << info.wBlockAlign << " bytes\n"
        << "Bits per sample: " << info.wBitsPerSample << "\n"
        << "Data chunk:      \"" << FourCCText(info.dwDataId) << "\", size " << info.dwDataSize
        << " bytes\n"
        << "Frames:          " << info.dwFrames << "\n"
        << "Duration:        ";
    if (info.dwSampleRate == 0)
        out << "unknown (sample rate 0)\n";
    else
        out << QString::number(double(info.dwFrames) / info.dwSampleRate, 'f', 6) << " s\n";
}

// Lists the signal names numbered from 1. With none, bChunksAfterData says whether extension
// chunks follow the data.
void PrintNames(const WAVEINFO& info, QTextStream& out)
{
    out << "Signal names:";
    if (info.names.isEmpty()) {
        out << (info.bChunksAfterData ? "    none (extension chunks follow the data)\n"
                                      : "    none\n");
        return;
    }
    out << "\n";
    for (qsizetype i = 0; i < info.names.size(); ++i)
        out << "  " << (i + 1) << ": " << Quoted(info.names[i]) << "\n";
}

// Each chunk's line depends on its kind. A channel chunk shows three integers, three reals and a
// name. A mark chunk shows two integers and a text. Any other kind shows its count, first integer,
// first value and text. bChunksCut adds a note that the list is incomplete.
void PrintChunks(const WAVEINFO& info, QTextStream& out)
{
    out << "Extension chunks:";
    if (info.chunks.empty()) {
        out << " none\n";
        return;
    }
    out << "\n";
    for (const WAVECHUNK& c : info.chunks) {
        out << "  \"" << FourCCText(c.dwId) << "\" ending at byte " << c.dwEnd << ": ";
        if (c.dwId == wavefmt::kChannelChunkId)
            out << "integer 1 = " << c.nInt1 << ", reals = " << c.dReal[0] << ", " << c.dReal[1]
                << ", " << c.dReal[2] << ", integer 2 = " << c.nInt2 << ", integer 3 = " << c.nInt3
                << ", name " << Quoted(c.strText) << "\n";
        else if (c.dwId == wavefmt::kMarkChunkId)
            out << "integer 1 = " << c.nInt1 << ", integer 2 = " << c.nInt2 << ", text "
                << Quoted(c.strText) << "\n";
        else
            out << c.dwCount << " value(s), integer 1 = " << c.nInt1 << ", first value = "
                << c.nValue << ", text " << Quoted(c.strText) << "\n";
    }
    if (info.bChunksCut)
        out << "  (more chunks not listed)\n";
}

}  // namespace

// Reads the metadata first, then the WAV. It prints the header, names, chunks and metadata, and
// only then the warnings on err. It returns kExitFailure only when the WAV cannot be read;
// warnings still exit with kExitOk.
int RunInfo(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the header of a recording file, its frame count and duration, the six signal "
        "names after the samples, every extension chunk and the metadata FILE.json when it is "
        "there. Warns about sizes that disagree with the file, names that WAV readers may "
        "misread, and a recording left unfinished that 'repair' can mend."));
    QString strFile;
    if (const int nExit = ParseFileArgument(parser, args, out, err, strFile); nExit >= 0)
        return nExit;

    // The names the run wrote tell a surviving trailer from samples exactly.
    meta::RUNMETADATA metadata;
    QString strMetaError;
    bool bMetaMissing = true;
    // bMetaMissing separates a metadata file that is absent, which passes silently, from one that
    // exists but fails to read, which becomes a warning.
    const bool bMetadata = meta::ReadMetadata(strFile, metadata, strMetaError, &bMetaMissing);
    // Only a list of exactly six names goes to ReadWaveInfo; otherwise it gets null.
    const bool bNames = bMetadata && metadata.signalNames.size() == 6;

    WAVEINFO info;
    QString strError;
    if (!ReadWaveInfo(strFile, info, strError, bNames ? &metadata.signalNames : nullptr)) {
        err << args.value(0) << ": " << strError << "\n";
        return kExitFailure;
    }
    out << "File:            " << strFile << "\n";
    PrintHeader(info, out);
    PrintNames(info, out);
    PrintChunks(info, out);
    // CheckMetadata adds its disagreements to the same list, so they print with the file's own
    // warnings.
    if (bMetadata) {
        PrintMetadata(metadata, meta::MetadataPath(strFile), out);
        CheckMetadata(metadata, info, info.warnings);
    } else if (!bMetaMissing) {
        info.warnings << QStringLiteral("The metadata '%1' cannot be read: %2")
                             .arg(meta::MetadataPath(strFile), strMetaError);
    }
    // out is flushed before the warnings go to err, so on a shared terminal the warnings follow
    // the report.
    out.flush();
    for (const QString& strWarning : info.warnings)
        err << "warning: " << strWarning << "\n";
    return kExitOk;
}

}  // namespace cli
