// vadel-cli repair FILE: a recording that a crash or power loss left unfinished made whole
// again, without destroying a byte.
#include "tools/cli/CliCommand.h"
#include "tools/cli/RecordingRepair.h"

#include "acquisition/CMetadataFile.h"
#include "acquisition/CSettingsStore.h"
#include "acquisition/RunMetadata.h"
#include "wavefile/CWaveFile.h"

#include <QDateTime>
#include <QFile>

namespace cli {

namespace {

// The names to write and where they come from: the metadata, else the file's own surviving
// trailer, else the current settings.
QStringList ChooseNames(const meta::RUNMETADATA* pMeta, const REPAIRPLAN& plan, QString& strFrom)
{
    // Metadata names count only when there are exactly six; otherwise the trailer PlanRepair found
    // is used, and failing that the stored settings are loaded.
    if (pMeta && pMeta->signalNames.size() == 6) {
        strFrom = QStringLiteral("the metadata");
        return pMeta->signalNames;
    }
    if (plan.bTrailerFound) {
        strFrom = QStringLiteral("the file's own trailer");
        return plan.fileNames;
    }
    SETTINGS settings;
    CSettingsStore(true).Load(settings);
    strFrom = QStringLiteral("the current settings");
    // The settings array is copied whole; its length is not checked against six here.
    return QStringList(std::begin(settings.strSignalName), std::end(settings.strSignalName));
}

// The metadata says what the file now holds and how the run ended, as far as anyone knows.
bool UpdateMetadata(const QString& strPath, meta::RUNMETADATA m, const REPAIRPLAN& plan, const QString& strCutFile,
                    std::uint64_t qwCut, const QString& strNamesFrom, bool bRepaired, QString& strError)
{
    // Only a run that the metadata still shows as recording gets "interrupted" as its ending;
    // other states keep their own end fields.
    if (m.strState == QLatin1String(meta::kStateRecording)) {
        m.strEndedBy = QStringLiteral("interrupted");
        m.strEndMessage = QStringLiteral("The program ended before it finished the file (crash, kill or power loss).");
    }
    // The kept block count is stored on both paths, including the Sound path with nothing cut.
    m.nRecordedBlocks = plan.dwBlocks;
    // bRepaired is false only from the Sound path, where the state simply becomes finished and no
    // repair fields are set.
    if (bRepaired) {
        m.strState = QLatin1String(meta::kStateRepaired);
        m.strRepairedUtc = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        m.nCutBytes = static_cast<qint64>(qwCut);
        m.strCutFile = strCutFile;
        m.strNamesFrom = strNamesFrom;
    } else {
        m.strState = QLatin1String(meta::kStateFinished);
    }
    // m is a copy, so the caller's metadata is not changed even if this write fails.
    return meta::CMetadataFile(strPath).Write(meta::ToJson(m), strError);
}

}  // namespace

// The file is opened for writing before the metadata is read, and refused files are never touched.
// A Sound file is closed unchanged and at most its metadata state is corrected. A Repairable file
// is mended first, and its metadata is updated only afterwards.
int RunRepair(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Mends a recording that a crash or power loss left unfinished: keeps the whole blocks of samples, "
        "states them in the header and writes the six signal names after them (from the metadata FILE.json, "
        "else from the file, else from the current settings). Bytes cut off are saved to FILE.cut; nothing "
        "is lost. Refuses a file being recorded and a file that is no recording."));
    QString strPath;
    if (const int nExit = ParseFileArgument(parser, args, out, err, strPath); nExit >= 0)
        return nExit;
    auto fail = [&](const QString& strWhy) {
        err << args.value(0) << ": " << strWhy << "\n";
        return kExitFailure;
    };

    CWaveFile wave;
    // The exception starts as "none", so any cause tested below was set by OpenReadWrite.
    CFileException openError(CFileException::none, 0, std::string());
    if (!wave.OpenReadWrite(QFile::encodeName(strPath).toStdString(), &openError)) {
        // A sharing violation is reported as a file in use instead of with the raw system message.
        if (openError.m_cause == CFileException::sharingViolation)
            return fail(QStringLiteral("'%1' is in use by another program (a recording in progress?): not repaired.")
                            .arg(strPath));
        return fail(QString::fromStdString(openError.GetErrorMessage()));
    }

    meta::RUNMETADATA metadata;
    QString strMetaError;
    // A missing metadata file passes silently. An unreadable one draws a warning, and because
    // bMetadata is false it is never rewritten.
    bool bMetaMissing = true;
    const bool bMetadata = meta::ReadMetadata(strPath, metadata, strMetaError, &bMetaMissing);
    if (!bMetadata && !bMetaMissing)
        err << "warning: the metadata '" << meta::MetadataPath(strPath) << "' cannot be read (" << strMetaError
            << "); it is left as it is.\n";
    // bNames controls both the exact trailer match in PlanRepair and whether ChooseNames trusts
    // the metadata.
    const bool bNames = bMetadata && metadata.signalNames.size() == 6;

    REPAIRPLAN plan;
    try {
        plan = PlanRepair(wave, bNames ? &metadata.signalNames : nullptr);
    } catch (const CFileException& e) {
        return fail(QString::fromStdString(e.GetErrorMessage()));
    }
    // Files that are too short or not in the recording layout are refused with PlanRepair's
    // reason.
    if (plan.nState == RECORDINGSTATE::HeaderCut || plan.nState == RECORDINGSTATE::NotRecording)
        return fail(QStringLiteral("'%1' is not repaired: %2").arg(strPath, plan.strWhy));

    QString strError;
    // A Sound file is closed before anything else happens; no byte of it is written.
    if (plan.nState == RECORDINGSTATE::Sound) {
        wave.Close();
        out << "'" << strPath << "' is a finished recording: nothing to repair.\n";
        // A run killed between its file and its last metadata leaves the metadata behind.
        if (bMetadata && metadata.strState == QLatin1String(meta::kStateRecording)) {
            if (!UpdateMetadata(strPath, metadata, plan, QString(), 0, QString(), false, strError))
                return fail(QStringLiteral("the metadata could not be updated: %1").arg(strError));
            out << "Its metadata said it was still being recorded; '" << meta::MetadataPath(strPath)
                << "' now says it is finished.\n";
        }
        return kExitOk;
    }

    QString strNamesFrom;
    const QStringList names = ChooseNames(bNames ? &metadata : nullptr, plan, strNamesFrom);
    QString strCutFile;
    std::uint64_t qwCut = 0;
    // On success ApplyRepair has already closed the file.
    if (!ApplyRepair(wave, strPath, plan, names, strCutFile, qwCut, strError))
        return fail(QStringLiteral("'%1' is not repaired: %2").arg(strPath, strError));
    out << "Repaired '" << strPath << "': " << plan.dwBlocks << " whole blocks (" << std::uint64_t(plan.dwBlocks) * 256
        << " frames) kept and stated in the header.\n";
    if (qwCut > 0)
        out << qwCut << " bytes after the last whole block saved to '" << strCutFile << "'.\n";
    out << "Signal names from " << strNamesFrom << ".\n";
    // Only an existing, readable metadata file is updated; a recording without one gets none
    // created.
    if (bMetadata) {
        if (!UpdateMetadata(strPath, metadata, plan, strCutFile, qwCut, strNamesFrom, true, strError))
            return fail(QStringLiteral("the file is repaired, but its metadata could not be updated: %1").arg(strError));
        out << "Metadata '" << meta::MetadataPath(strPath) << "' updated.\n";
    }
    return kExitOk;
}

}  // namespace cli
