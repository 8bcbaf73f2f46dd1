// Arbitrary bytes as a recording file: the header reader and the three chunk readers must
// neither crash, read outside their buffers, nor search for ever.
#include "wavefile/CWaveFile.h"

#include "fuzz/FuzzInput.h"

#include <cstring>

namespace {

using fuzz::Check;

// Calls read until it reports none; each find must move the search on.
template <class Read, class Pos>
void Drain(Read&& read, Pos&& pos, char* pszText, std::size_t nSize)
{
    // The position before the first find is the baseline, so even the first find has to move the
    // search past it.
    std::uint64_t qwLast = pos();
    for (std::size_t i = 0;; ++i) {
        // At most one find per 8 bytes of input, plus one, is allowed; a 100-byte input permits i
        // up to 13, and a reader still finding beyond that fails here.
        Check(i <= nSize / 8 + 1, "more chunks than the file can hold");
        // Filling all 260 bytes with 'Z' before each read lets the checks below see whether the
        // text ended within 256 characters and whether bytes 257 and 258 were left untouched.
        std::memset(pszText, 'Z', 260);
        if (read() != 0)
            break;
        Check(std::strlen(pszText) <= 256, "text longer than 256 bytes");
        Check(pszText[257] == 'Z' && pszText[258] == 'Z', "write beyond the text buffer");
        Check(pos() > qwLast, "search position did not advance");
        qwLast = pos();
    }
    const std::uint64_t qwEnd = pos();
    // Once a reader has reported the end, asking again must give exactly 1 and leave the position
    // where it was.
    Check(read() == 1 && pos() == qwEnd, "a finished search found more or moved");
}

void Exercise(CWaveFile& wave, std::size_t nSize)
{
    wave.ReadHeader();
    char szText[260];
    int n1, n2, n3, nValue;
    double d1, d2, d3;
    DWORD dwCount;
    // The second pass rewinds all three searches, so each reader must also work again from the
    // start.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            wave.RewindChannelChunks();
            wave.RewindMarkChunks();
            wave.RewindUserMarkChunks();
        }
        Drain([&] { return wave.ReadChannelChunk(n1, d1, d2, d3, n2, n3, szText); },
              [&] { return wave.GetChannelChunkPos(); }, szText, nSize);
        Drain([&] { return wave.ReadMarkChunk(n1, n2, szText); },
              [&] { return wave.GetMarkChunkPos(); }, szText, nSize);
        Drain([&] { return wave.ReadUserMarkChunk(dwCount, n1, nValue, szText); },
              [&] { return wave.GetUserMarkChunkPos(); }, szText, nSize);
    }
    char samples[64];
    DWORD dwRead = 0;
    wave.SeekData(0);
    wave.Read(samples, sizeof samples, &dwRead);
    Check(dwRead <= sizeof samples, "read count beyond the request");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string& strPath = fuzz::InputFile(pData, nSize);
    CWaveFile wave;
    // Opening must succeed for every input, the empty one included, so that only the readers in
    // Exercise meet the arbitrary content.
    Check(wave.OpenRead(strPath) == TRUE, "cannot open the input");
    Exercise(wave, nSize);
    return 0;
}
