#pragma once
// A recording left behind by a crash or a power loss: the planned header over fewer samples,
// perhaps a block cut short, perhaps the names already written. What is there, and the
// mending: the header rewritten to the whole blocks present, the six names after them, and
// every byte that is cut off saved beside the file.
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class CWaveFile;

namespace cli {

// Names come from a settings field; anything longer is not a name trailer.
inline constexpr DWORD kMaxTrailerBytes = 6 * 4096;

enum class RECORDINGSTATE {
    Sound,         // header, samples and names agree: nothing to repair
    Repairable,    // whole blocks under a header that does not state them, or no names
    HeaderCut,     // the file ends inside its header: no samples to recover
    NotRecording,  // not in the layout of this program's recordings
};

struct REPAIRPLAN {
    RECORDINGSTATE nState = RECORDINGSTATE::NotRecording;
    QString strWhy;  // for the refusals
    int nChannels = 0;
    std::uint64_t qwLength = 0;
    DWORD dwBlockBytes = 0;
    DWORD dwBlocks = 0;           // whole blocks kept
    bool bTrailerFound = false;   // six names directly after them
    QStringList fileNames;        // those names
    bool bTrailerPrefix = false;  // the start of the expected names (a run cut while writing them)
    std::uint64_t qwTail = 0;     // bytes after the last whole block, as the file has them
};

// The six names at the start of bytes: the number of bytes they take, or -1 when six zero
// bytes do not occur.
qsizetype SplitNames(const QByteArray& bytes, QStringList& names);
// The trailer of these names, as the recording run writes it.
QByteArray TrailerOf(const QStringList& names);

// Looks at an open file. pExpected, when given, holds the six names the run wrote (from its
// metadata): they tell a surviving trailer from samples exactly. Raises CFileException.
REPAIRPLAN PlanRepair(CWaveFile& wave, const QStringList* pExpected);

// Mends a file opened for reading and writing, by the plan made on it: saves the tail that
// does not stay as it is to a new file beside it (FILE.cut, else FILE.cut.1, ...), cuts the
// file after the last whole block, writes the names, the header, syncs and closes. False
// with the reason when something failed; strCutFile receives the saved file's path.
bool ApplyRepair(CWaveFile& wave, const QString& strPath, const REPAIRPLAN& plan, const QStringList& names,
                 QString& strCutFile, std::uint64_t& qwCutBytes, QString& strError);

}  // namespace cli
