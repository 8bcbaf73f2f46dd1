/*
 * Formats a run's metadata for vadel-cli info and compares it with the WAV's own figures.
 * PrintMetadata writes one labelled line per item and skips the end and repair lines when their
 * fields are empty. The helpers turn the state, the ending and the sensor records into words.
 * CheckMetadata only appends warnings and prints nothing itself.
 */
#include "tools/cli/MetadataText.h"

namespace cli {

namespace {

// Only the "recording" state gets an explanation; any other state is printed as stored.
QString StateText(const meta::RUNMETADATA& m)
{
    if (m.strState == QLatin1String(meta::kStateRecording))
        return QStringLiteral("unfinished (still \"recording\": the program ended before it finished the file, "
                              "or the run goes on)");
    return m.strState;
}

QString EndedByText(const meta::RUNMETADATA& m)
{
    const QString& s = m.strEndedBy;
    // Known endings map to words, and an unknown value is shown quoted as it stands. An end
    // message, if any, follows after a colon.
    QString strText = s == QLatin1String("planned")       ? QStringLiteral("the planned time")
                      : s == QLatin1String("stop")        ? QStringLiteral("Stop")
                      : s == QLatin1String("signal")      ? QStringLiteral("a request to end the program")
                      : s == QLatin1String("failure")     ? QStringLiteral("a failure")
                      : s == QLatin1String("interrupted") ? QStringLiteral("an interruption")
                                                          : Quoted(s);
    if (!m.strEndMessage.isEmpty())
        strText += QStringLiteral(": ") + m.strEndMessage;
    return strText;
}

QString SensorText(const meta::METASENSOR& s)
{
    // The calibration points come first. A summary of the series is added only when values were
    // kept, and the current range only when bCurrents is set.
    QString strText = QStringLiteral("%1 at 4 mA, %2 at 20 mA")
                          .arg(QString::number(s.dAt4mA), QString::number(s.dAt20mA));
    if (!s.series.isEmpty())
        strText += QStringLiteral("; %1 values kept, the last %2 %3")
                       .arg(s.series.size())
                       .arg(QString::number(s.series.last(), 'f', 2), s.strUnit);
    if (s.bCurrents)
        strText += QStringLiteral("; loop current %1 to %2 mA")
                       .arg(QString::number(s.dMinCurrent, 'f', 2), QString::number(s.dMaxCurrent, 'f', 2));
    return strText;
}

}  // namespace

void PrintMetadata(const meta::RUNMETADATA& m, const QString& strPath, QTextStream& out)
{
    out << "Metadata:        " << strPath << "\n"
        << "  State:         " << StateText(m) << "\n"
        << "  Program:       " << m.strProgram << " " << m.strVersion << "\n"
        << "  Started:       " << m.strStartedUtc << "\n";
    if (!m.strEndedUtc.isEmpty())
        out << "  Ended:         " << m.strEndedUtc << ", after " << QString::number(m.dDurationSeconds, 'f', 3)
            << " s\n";
    if (!m.strEndedBy.isEmpty())
        out << "  Ended by:      " << EndedByText(m) << "\n";
    // While the state is still "recording", only the planned count is shown. Otherwise blocks
    // convert to frames at 256 per block: 100 blocks give 25600 frames.
    if (m.strState == QLatin1String(meta::kStateRecording))
        out << "  Blocks:        " << m.nPlannedBlocks << " planned\n";
    else
        out << "  Blocks:        " << m.nRecordedBlocks << " of " << m.nPlannedBlocks << " planned ("
            << m.nRecordedBlocks * 256 << " frames)\n";
    // The box shows as "unknown" only when backend, serial and product are all empty.
    out << "  Box:           "
        << (m.strBackend.isEmpty() && m.strSerial.isEmpty() && m.strProduct.isEmpty()
                ? QStringLiteral("unknown")
                : QStringLiteral("%1, serial %2, product %3").arg(m.strBackend, Quoted(m.strSerial), Quoted(m.strProduct)))
        << "\n";
    for (const meta::METACHANNEL& c : m.channels)
        out << "  Channel " << (qint64(c.nPosition) + 1) << ":     " << c.strCaption << " (mask bit " << c.nMaskBit
            << "), signal " << Quoted(c.strSignalName) << "\n";
    // Exactly two sensors are printed, one per element of m.sensors.
    for (int s = 0; s < 2; ++s)
        out << "  Sensor " << (s + 1) << " (" << m.sensors[s].strUnit << "): " << SensorText(m.sensors[s]) << "\n";
    out << "  Data lost:     "
        << (m.nLostBytes == 0 ? QStringLiteral("none")
                              : QStringLiteral("%1 bytes (%2)").arg(m.nLostBytes).arg(m.strLossReason))
        << "\n";
    if (!m.strRepairedUtc.isEmpty()) {
        out << "  Repaired:      " << m.strRepairedUtc << ", signal names from " << m.strNamesFrom;
        if (m.nCutBytes > 0)
            out << ", " << m.nCutBytes << " bytes cut off to " << m.strCutFile;
        out << "\n";
    }
}

void CheckMetadata(const meta::RUNMETADATA& m, const WAVEINFO& info, QStringList& warnings)
{
    const bool bEnded = m.strState != QLatin1String(meta::kStateRecording);
    // Only a finished run is compared: recorded blocks times 256 must equal the file's frames, so
    // 10 blocks agree with 2560 frames.
    if (bEnded && m.nRecordedBlocks * 256 != qint64(info.dwFrames))
        warnings << QStringLiteral("The metadata says %1 frames were recorded, the file declares %2: they may not "
                                   "belong together.")
                        .arg(m.nRecordedBlocks * 256)
                        .arg(info.dwFrames);
    // Metadata still in "recording" alongside a file whose plan state is Sound points the user to
    // repair.
    if (!bEnded && info.plan.nState == RECORDINGSTATE::Sound)
        warnings << QStringLiteral("The metadata is unfinished but the file is whole: 'vadel-cli repair' brings "
                                   "the metadata up to date.");
}

}  // namespace cli
