#pragma once
// What keeps a recording safe beyond its samples: the metadata beside it, its data pushed
// to the disk while it streams, and an eye on the free space. The recording thread calls it
// at four points of a run; nothing here stalls the block loop for the disk.
#include "acquisition/CDataSync.h"
#include "acquisition/CMetadataFile.h"
#include "acquisition/CRecordRun.h"

#include <chrono>
#include <cstdint>
#include <memory>

class CAcquisition;
class CRecordingFile;

class CRunKeeper {
public:
    // Blocks between two looks at the free space: about a second of recording.
    static constexpr int kSpaceCheckBlocks = 122;

    CRunKeeper(CAcquisition& view, const RUNPARAMS& params, RUNRESULT& result, CRecordingFile& file);

    // After the planned header: the first metadata (state "recording"), the file's folder
    // entry made durable, the sync thread started.
    void Begin();
    // After block nBlock reached the file.
    void BlockWritten(int nBlock)
    {
        if (nBlock % kSpaceCheckBlocks == 0)
            CheckSpace(nBlock);
    }
    // Before the file is finished: the sync thread stops.
    void StopSync();
    // After: a write-back the thread saw fail is the run's file failure, not a success
    // (the kernel reports it once, to whoever syncs first). Raises CFileException.
    void ThrowIfSyncFailed() const;
    // After the file is finished and the result filled in: the file's name checked, the
    // last metadata written.
    void End();

private:
    void CheckSpace(int nBlock);
    meta::RUNMETADATA Describe(bool bEnded) const;
    void WriteMetadata(const meta::RUNMETADATA& m);

    CAcquisition& m_view;
    const RUNPARAMS& m_params;
    RUNRESULT& m_result;
    CRecordingFile& m_file;
    std::unique_ptr<meta::CMetadataFile> m_pMetadata;
    bool m_bMetadataFailed = false;
    CDataSync m_sync;
    int m_nSyncError = 0;
    std::chrono::steady_clock::time_point m_start;
    QString m_strStartedUtc;
    std::uint64_t m_nBlockBytes = 0;
    std::uint64_t m_nTrailerBytes = 0;
    bool m_bWarned = false;
};
