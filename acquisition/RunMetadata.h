#pragma once
// The metadata beside a recording PATH, in PATH.json: who made it, when, from which box, how
// the run ended, the channels and names, the sensors, the data lost. A run writes it when it
// starts (state "recording") and again when it ends; `vadel-cli repair` updates it.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace meta {

inline constexpr const char* kStateRecording = "recording";
inline constexpr const char* kStateFinished = "finished";
inline constexpr const char* kStateRepaired = "repaired";

struct METACHANNEL {
    int nPosition = 0;  // place in the frame, 0 first
    int nMaskBit = 0;
    QString strCaption;  // the check box, "Mic1" to "Mic6"
    QString strSignalName;
};

struct METASENSOR {
    QString strUnit;
    double dAt4mA = 0.0;
    double dAt20mA = 1.0;
    QList<double> series;  // the run's last values in the unit, oldest first
    bool bCurrents = false;  // the run read the loop at least once
    double dMinCurrent = 0.0;  // mA
    double dMaxCurrent = 0.0;
};

struct RUNMETADATA {
    QString strProgram;
    QString strVersion;
    QString strState;  // kState...
    QString strFile;   // the recording's own name, without folder
    QString strStartedUtc;
    QString strEndedUtc;
    double dDurationSeconds = 0.0;  // monotonic clock, start to end
    QString strEndedBy;  // "planned", "stop", "signal", "failure", "interrupted"; empty while recording
    QString strEndMessage;
    int nSampleRate = 0;
    int nChannelMask = 0;
    bool bBuzzer = false;
    qint64 nPlannedBlocks = 0;
    qint64 nRecordedBlocks = 0;
    QString strBackend;
    QString strSerial;
    QString strProduct;
    QList<METACHANNEL> channels;
    QStringList signalNames;  // all six, in trailer order
    METASENSOR sensors[2];
    qint64 nLostBytes = 0;
    QString strLossReason;
    // Set by repair.
    QString strRepairedUtc;
    qint64 nCutBytes = 0;
    QString strCutFile;
    QString strNamesFrom;
};

// PATH → PATH.json; never another extension, so it cannot collide with another program's file.
QString MetadataPath(const QString& strRecording);

QJsonObject ToJson(const RUNMETADATA& m);
// Takes what is there and of the right type; the rest keeps its default. False when the
// object is not this program's metadata (no program name or state).
bool FromJson(const QJsonObject& obj, RUNMETADATA& m);

// Parses the bytes of a metadata file. False with the reason when they are no JSON object.
bool ParseMetadata(const QByteArray& bytes, QJsonObject& obj, QString& strError);
// Reads PATH.json of a recording. False with the reason when it is missing, unreadable or
// no metadata; bMissing tells the first apart.
bool ReadMetadata(const QString& strRecording, RUNMETADATA& m, QString& strError, bool* pbMissing = nullptr);

// Room a metadata file may take, twice over while a run holds its reservation.
inline constexpr std::uint64_t kMetadataReserve = 64 * 1024;

}  // namespace meta
