/*
 * Estimates what a run leaves on the disk and compares that with the free space.
 * PlannedRecordingBytes adds the header, the blocks, the name trailer and the metadata reserve.
 * CheckDiskSpace counts the space of the files a run would replace as free before comparing.
 * FormatBytes and LowDiskSpaceWarning give the texts shown to the operator.
 */
#include "acquisition/DiskSpaceCheck.h"

#include "acquisition/CMetadataFile.h"
#include "instrument/BoxProtocol.h"
#include "platform/file/DiskSpace.h"
#include "wavefile/WaveFormat.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace acq {

namespace {

// Room that an existing regular file gives back when the run replaces it; -1 when the path
// names something that is no regular file.
std::int64_t Reclaimable(const std::string& strPath)
{
    struct stat st {};
    // A missing file gives back nothing, but it is no obstacle either.
    if (::stat(strPath.c_str(), &st) != 0)
        return 0;
    if (!S_ISREG(st.st_mode))
        return -1;
    // st_blocks counts 512-byte units, so this is the space allocated, not the file's length.
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

}  // namespace

std::uint64_t TrailerBytes(const QString (&strNames)[6])
{
    std::uint64_t n = 0;
    for (const QString& strName : strNames)
        n += static_cast<std::uint64_t>(strName.toUtf8().size()) + 1;
    return n;
}

std::uint64_t PlannedRecordingBytes(int nChannels, int nBlocks, const QString (&strNames)[6], bool bMetadata)
{
    const std::uint64_t nBlockBytes = 2ull * box::kFramesPerBlock * static_cast<std::uint64_t>(nChannels);
    return wavefmt::kHeaderSize + nBlockBytes * static_cast<std::uint64_t>(nBlocks) + TrailerBytes(strNames) +
           (bMetadata ? 2 * meta::kMetadataReserve : 0);
}

QString FormatBytes(std::uint64_t nBytes)
{
    // Exact counts below 1000, e.g. "999 bytes".
    if (nBytes < 1000)
        return QStringLiteral("%1 bytes").arg(nBytes);
    const char* const kUnits[] = {"kB", "MB", "GB", "TB"};
    double d = static_cast<double>(nBytes) / 1000.0;
    int nUnit = 0;
    // E.g. 562500000 bytes: 562500 kB, then 562.5 MB; TB is the largest unit.
    while (d >= 1000.0 && nUnit < 3) {
        d /= 1000.0;
        ++nUnit;
    }
    return QStringLiteral("%1 %2").arg(d, 0, 'f', 1).arg(QLatin1String(kUnits[nUnit]));
}

QString CheckDiskSpace(const QString& strPath, std::uint64_t qwNeeded)
{
    const std::string strNative = QFile::encodeName(strPath).toStdString();
    const std::int64_t nOld = Reclaimable(strNative);
    // A path that is no regular file skips the check entirely.
    if (nOld < 0)
        return QString();  // a device such as /dev/null: its file system says nothing
    const std::optional<std::uint64_t> free = platform::FreeDiskSpace(strNative);
    if (!free)
        return QString();
    const std::string strMeta = QFile::encodeName(meta::MetadataPath(strPath)).toStdString();
    const std::uint64_t qwAvailable = *free + static_cast<std::uint64_t>(nOld) +
                                      static_cast<std::uint64_t>(std::max<std::int64_t>(0, Reclaimable(strMeta))) +
                                      static_cast<std::uint64_t>(std::max<std::int64_t>(0, Reclaimable(strMeta + ".tmp")));
    if (qwAvailable >= qwNeeded)
        return QString();
    return QStringLiteral("Not enough disk space for this recording: it needs %1, and %2 is free for %3.")
        .arg(FormatBytes(qwNeeded), FormatBytes(qwAvailable), strPath);
}

QString LowDiskSpaceWarning(std::uint64_t qwNeeded, std::uint64_t qwFree)
{
    return QStringLiteral("Disk space is running out: the rest of the recording needs %1, %2 is free.")
        .arg(FormatBytes(qwNeeded), FormatBytes(qwFree));
}

}  // namespace acq
