#pragma once
// Whether a recording fits on its disk: before the run starts, and while it streams.
#include <QString>

#include <cstdint>

namespace acq {

// Everything a run of nBlocks blocks leaves on the disk: header, samples, the trailer of
// these names and, unless bMetadata is false, the metadata with its reserved room.
std::uint64_t PlannedRecordingBytes(int nChannels, int nBlocks, const QString (&strNames)[6], bool bMetadata);
// The six names as the trailer stores them.
std::uint64_t TrailerBytes(const QString (&strNames)[6]);

// "562.5 MB"; decimal units, as disks are sold.
QString FormatBytes(std::uint64_t nBytes);

// Before a run: empty when qwNeeded bytes fit on the disk of strPath (or the system cannot
// tell, or the output is no regular file), else the message to show. What the run will
// replace (an existing recording and its metadata) counts as free.
QString CheckDiskSpace(const QString& strPath, std::uint64_t qwNeeded);

// The operator's warning while a run streams.
QString LowDiskSpaceWarning(std::uint64_t qwNeeded, std::uint64_t qwFree);

}  // namespace acq
