/*
 * Does the side work of a run around its recording file. Begin notes the start, makes the folder
 * entry durable, writes the "recording" metadata with its reserved room, and starts the data sync.
 * BlockWritten checks free space on every 122nd block and sets a one-time low-disk flag, with its
 * figures, in CAcquisition's atomics for the GUI timer. StopSync keeps the sync thread's error,
 * which ThrowIfSyncFailed turns into a file failure. End flags a detached file and writes the
 * "finished" metadata, which Describe builds from the params, the result and the file.
 */
#include "acquisition/CRunKeeper.h"

#include "acquisition/CAcquisition.h"
#include "acquisition/CRecordingFile.h"
#include "acquisition/DiskSpaceCheck.h"
#include "acquisition/Messages.h"
#include "acquisition/SensorConversions.h"
#include "instrument/BoxProtocol.h"
#include "platform/file/CFileException.h"
#include "platform/file/DiskSpace.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QString UtcNow()
{
    // ISO 8601 in UTC with milliseconds.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

const char* EndedBy(RUNEND nEnd)
{
    switch (nEnd) {
    case RUNEND::Planned: return "planned";
    case RUNEND::Stop: return "stop";
    case RUNEND::Signal: return "signal";
    // RUNEND::None also lands here, as "failure".
    default: return "failure";
    }
}

}  // namespace

CRunKeeper::CRunKeeper(CAcquisition& view, const RUNPARAMS& params, RUNRESULT& result, CRecordingFile& file)
    : m_view(view), m_params(params), m_result(result), m_file(file)
{
    // Bytes of one block: 2-byte samples × frames per block × channels; CheckSpace uses it.
    m_nBlockBytes = 2ull * box::kFramesPerBlock * static_cast<std::uint64_t>(params.nChannels);
    m_nTrailerBytes = acq::TrailerBytes(params.strSignalName);
}

void CRunKeeper::Begin()
{
    m_start = std::chrono::steady_clock::now();
    m_strStartedUtc = UtcNow();
    // The file's name must survive a power loss as well as its data.
    platform::SyncFolderOf(QFile::encodeName(m_params.strOutputFile).toStdString());
    // A device such as /dev/null gets no companion file beside it.
    struct stat st {};
    // Tests the handle actually opened rather than whatever the path names now.
    const bool bRegular = ::fstat(m_file.Handle(), &st) == 0 && S_ISREG(st.st_mode);
    if (m_params.bMetadata && bRegular) {
        m_pMetadata = std::make_unique<meta::CMetadataFile>(m_params.strOutputFile);
        // Reserve follows the first Write, since Write renames its temporary file away.
        WriteMetadata(Describe(false));
        // Room for the last word of the run, whatever the samples leave of the disk.
        m_pMetadata->Reserve(meta::kMetadataReserve);
    }
    if (m_params.bSyncData)
        m_sync.Start(m_file.Handle());
}

void CRunKeeper::CheckSpace(int nBlock)
{
    if (m_bWarned)
        return;
    const std::optional<std::uint64_t> free =
        platform::FreeDiskSpace(QFile::encodeName(m_params.strOutputFile).toStdString());
    if (!free)
        return;
    // Blocks still to come after nBlock, e.g. 1000 planned and nBlock 244 give 755; at the last
    // block or beyond this is 0 and only the trailer counts.
    const std::uint64_t nLeft = static_cast<std::uint64_t>(std::max(0, m_result.nPlannedBlocks - nBlock - 1));
    const std::uint64_t nNeeded = nLeft * m_nBlockBytes + m_nTrailerBytes;
    if (*free >= nNeeded)
        return;
    m_bWarned = true;
    // Both figures are stored before the flag, so a GUI thread that sees the flag reads values
    // from this check.
    m_view.m_nDiskNeeded.store(static_cast<long long>(nNeeded));
    m_view.m_nDiskFree.store(static_cast<long long>(*free));
    m_view.m_bDiskLow.store(true);
}

void CRunKeeper::StopSync()
{
    // Kept so that ThrowIfSyncFailed, called after Finish, can raise it.
    m_nSyncError = m_sync.Stop();
}

void CRunKeeper::ThrowIfSyncFailed() const
{
    if (m_nSyncError != 0)
        CFileException::ThrowOsError(m_nSyncError, QFile::encodeName(m_params.strOutputFile).toStdString());
}

void CRunKeeper::End()
{
    // Set by CRecordingFile::Finish, so End must follow Finish.
    if (m_file.Detached()) {
        m_result.bFileDetached = true;
        m_result.AddMessage(m_file.WhereNow().isEmpty()
                                ? QString::fromLatin1(acq::kMsgFileDeleted).arg(m_params.strOutputFile)
                                : QString::fromLatin1(acq::kMsgFileMoved).arg(m_params.strOutputFile, m_file.WhereNow()));
    }
    // Only when Begin created the metadata: bMetadata set and the output a regular file.
    if (m_pMetadata)
        WriteMetadata(Describe(true));
}

void CRunKeeper::WriteMetadata(const meta::RUNMETADATA& m)
{
    QString strError;
    // Only the first failure is reported; later ones are silent.
    if (m_pMetadata->Write(meta::ToJson(m), strError) || m_bMetadataFailed)
        return;
    m_bMetadataFailed = true;
    m_result.AddMessage(QString::fromLatin1(acq::kMsgMetadataFailed).arg(m_pMetadata->Path(), strError));
}

meta::RUNMETADATA CRunKeeper::Describe(bool bEnded) const
{
    meta::RUNMETADATA m;
    m.strProgram = QStringLiteral("Vadel");
    m.strVersion = QStringLiteral(VADEL_VERSION);
    m.strState = QLatin1String(bEnded ? meta::kStateFinished : meta::kStateRecording);
    // Only the name, as the metadata lies beside the recording.
    m.strFile = QFileInfo(m_params.strOutputFile).fileName();
    m.strStartedUtc = m_strStartedUtc;
    m.nSampleRate = m_params.nSampleRate;
    m.nChannelMask = m_params.nChannelMask;
    m.bBuzzer = m_params.bBuzzer != FALSE;
    m.nPlannedBlocks = m_result.nPlannedBlocks;
    m.nRecordedBlocks = m_file.BlocksWritten();
    m.strBackend = m_result.box.strBackend;
    m.strSerial = m_result.box.strSerial;
    m.strProduct = m_result.box.strProduct;
    // A frame holds the selected inputs in ascending bit order; bit i is captioned
    // "Mic(6 - i)", whose signal name is element 5 - i.
    for (int nBit = 0, nPos = 0; nBit < 6; ++nBit) {
        // E.g. mask 0b000101 selects bits 0 and 2 at positions 0 and 1, captioned Mic6 and Mic4,
        // named by elements 5 and 3.
        if (m_params.nChannelMask & (1 << nBit))
            m.channels.append(meta::METACHANNEL{nPos++, nBit, QStringLiteral("Mic%1").arg(6 - nBit),
                                                m_params.strSignalName[5 - nBit]});
    }
    for (const QString& strName : m_params.strSignalName)
        m.signalNames << strName;
    const double dAt4[2] = {m_params.dSensor1At4mA, m_params.dSensor2At4mA};
    const double dAt20[2] = {m_params.dSensor1At20mA, m_params.dSensor2At20mA};
    for (int s = 0; s < 2; ++s) {
        meta::METASENSOR& sensor = m.sensors[s];
        sensor.strUnit = s == 0 ? QStringLiteral("bar") : QStringLiteral("°C");
        sensor.dAt4mA = dAt4[s];
        sensor.dAt20mA = dAt20[s];
        // Series and loop currents come only in the final metadata, once the result holds them.
        if (!bEnded)
            continue;
        const CSensorSeries& series = m_result.series;
        // CSensorSeries numbers its sensors 1 and 2.
        for (int k = 0; k < series.Count(s + 1); ++k)
            sensor.series.append(series.Values(s + 1)[k]);
        // False when the sensor never sent a word: its minimum is still 0xFFFF, above a maximum of
        // 0.
        sensor.bCurrents = series.HasWords(s + 1);
        if (sensor.bCurrents) {
            sensor.dMinCurrent = acq::LoopCurrent(series.MinWord(s + 1));
            sensor.dMaxCurrent = acq::LoopCurrent(series.MaxWord(s + 1));
        }
    }
    m.nLostBytes = m_result.nLostBytes;
    m.strLossReason = m_result.strLossReason;
    if (bEnded) {
        m.strEndedUtc = UtcNow();
        // The steady clock keeps the duration free of wall-clock changes.
        m.dDurationSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        m.strEndedBy = QLatin1String(EndedBy(m_result.nEnd));
        QStringList why = m_result.messages;
        // The system's reason follows the messages, all joined by "; ".
        if (!m_result.strFileError.isEmpty())
            why << m_result.strFileError;
        m.strEndMessage = why.join(QStringLiteral("; "));
    }
    return m;
}
