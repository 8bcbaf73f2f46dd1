#pragma once
// The metadata file of a recording, written so that a crash or power loss leaves either the
// old or the new contents, never a mix.
#include "acquisition/RunMetadata.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <string>

namespace meta {

// Writes metadata files atomically: into PATH.json.tmp, synced, renamed over PATH.json,
// the folder synced. Reserve keeps room in the temporary file for the next write, so the
// last word of a run still fits on a disk that the samples filled.
class CMetadataFile {
public:
    explicit CMetadataFile(const QString& strRecording);
    ~CMetadataFile();  // drops an unused reservation
    CMetadataFile(const CMetadataFile&) = delete;
    CMetadataFile& operator=(const CMetadataFile&) = delete;

    bool Write(const QJsonObject& obj, QString& strError);
    bool Reserve(std::uint64_t nBytes);

    const QString& Path() const { return m_strPath; }

private:
    void DropReservation();

    QString m_strPath;
    std::string m_strNative;
    std::string m_strTemp;
    int m_nReservedFd = -1;
};

}  // namespace meta
