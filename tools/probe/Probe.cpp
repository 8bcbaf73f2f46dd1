/*
 * Runs a one-off check of the box: RunProbe selects the driver backend, opens the link, reads and
 * converts three sensor words, then Stream reads a fixed number of blocks and folds each into a
 * STREAMSUMMARY of per-channel extremes, byte count and timing. Stream reports a data loss through
 * pszLoss instead of throwing, and records any loss before rethrowing a port error. RunProbe
 * therefore tells a loss from a plain port failure by checking pszLoss after catching the int
 * error code.
 */
#include "tools/probe/Probe.h"

#include "instrument/BoxChoice.h"
#include "instrument/CBoxLink.h"
#include "instrument/CSerialPort.h"
#include "instrument/StreamLoss.h"
#include "instrument/d2xx/D2xxBackends.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <new>
#include <sstream>
#include <vector>

namespace {

// Worked through: raw 10000 gives 10000 × 2430 / 65536 ≈ 370.8, and divided by 100 that is about
// 3.708 mA.
double LoopMilliamps(unsigned nRaw) { return nRaw * 2430.0 / 65536.0 / 100.0; }
// Raw 22000 gives 22000 × 2430 / 65536 ≈ 815.7, less 776 is 39.7, and divided by 2.86 that is
// about 13.9 C; raw words below about 20929 give negative values.
double BoardCelsius(unsigned nRaw) { return (nRaw * 2430.0 / 65536.0 - 776.0) / 2.86; }

// Stream fills this even when it ends early, so RunProbe can say how many blocks came before a
// failure.
struct STREAMSUMMARY {
    int nBlocks = 0;
    long long nBytes = 0;
    std::vector<int> vecMin, vecMax;
    // Slot 0 holds the last word of the latest even-numbered block and slot 1 that of the latest
    // odd-numbered block; RunProbe prints them as inputs 1 and 2.
    unsigned nLastSensor[2] = {0, 0};
    // Set only when Stream leaves its loop without an exception; after a throw it stays 0.
    double dStreamSeconds = 0;
    const char* pszLoss = nullptr;  // why the stream broke, when bytes were lost
};

// Starts the stream with nMask and reads nBlocks blocks of box::BlockBytes(nChannels) bytes each.
// It never leaves the box streaming: it stops it on a clean finish, and aborts it and purges the
// data port on a loss or a throw.
void Stream(CSerialPort& cmd, CSerialPort& data, int nMask, int nChannels, int nBlocks, STREAMSUMMARY& summary)
{
    // INT_MAX and INT_MIN let the first sample of each channel replace both; with no block read
    // they stay there, which is why RunProbe then prints no channel lines.
    summary.vecMin.assign(static_cast<size_t>(nChannels), INT_MAX);
    summary.vecMax.assign(static_cast<size_t>(nChannels), INT_MIN);
    const int nBlockBytes = box::BlockBytes(nChannels);
    // One block as 16-bit words, reused for every read.
    std::vector<std::uint16_t> block(static_cast<size_t>(nBlockBytes) / 2);

    const auto abandon = [&] {
        box::StreamAbort(cmd, data);
        data.Purge();
    };
    box::StreamStart(cmd, data, false, nMask);
    // The stream clock starts only after StreamStart, so setup time is not counted in the
    // streaming rate.
    const auto start = std::chrono::steady_clock::now();
    try {
        for (int b = 0; b < nBlocks; ++b) {
            data.ReadBlock(block.data(), nBlockBytes);
            // A loss may show only once the bytes after it have come: this block is not whole.
            if ((summary.pszLoss = box::StreamLossReason(data)) != nullptr)
                break;
            box::SwapWords(block.data(), static_cast<int>(block.size()));
            for (int f = 0; f < box::kFramesPerBlock; ++f) {
                for (int j = 0; j < nChannels; ++j) {
                    // Samples are interleaved frame by frame: with 3 channels, frame 2 channel 1
                    // is word 7. The int16 cast makes words of 32768 and above negative.
                    const int n = static_cast<std::int16_t>(block[static_cast<size_t>(f * nChannels + j)]);
                    summary.vecMin[j] = std::min(summary.vecMin[j], n);
                    summary.vecMax[j] = std::max(summary.vecMax[j], n);
                }
            }
            // The final word of each block, taken after the swap; the block's parity picks the
            // slot.
            summary.nLastSensor[b & 1] = block.back();
            // Counted only once a block is fully tallied, so a block cut short by a loss or a
            // throw is never included.
            summary.nBlocks = b + 1;
            summary.nBytes += nBlockBytes;
        }
    } catch (...) {
        // Asked before the purge, which may clear what the driver knows.
        summary.pszLoss = box::StreamLossReason(data);
        abandon();
        // Rethrown so RunProbe can report a port error, or a loss if pszLoss was set just above.
        throw;
    }
    summary.dStreamSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (summary.pszLoss)
        abandon();
    else
        box::StreamStop(cmd, data);
}

// The caption number of the input at frame position j.
int MicNumberAt(int nMask, int j)
{
    // Walks the mask from bit 0 upward and counts j down at each set bit: with mask 5 (bits 0 and
    // 2), j = 0 gives kMics and j = 1 gives kMics - 2. A j past the last set bit gives 0.
    for (int i = 0; i < box::kMics; ++i) {
        if ((nMask >> i) & 1) {
            if (j-- == 0)
                return box::kMics - i;
        }
    }
    return 0;
}

}  // namespace

bool ParseMicList(const std::string& strList, BOOL bMic[box::kMics])
{
    // All flags are cleared first, so only the listed numbers end up set; an empty or all-blank
    // list returns true with no flag set.
    std::fill(bMic, bMic + box::kMics, FALSE);
    std::stringstream stream(strList);
    std::string strItem;
    while (std::getline(stream, strItem, ',')) {
        // Trims spaces and tabs at both ends; an all-blank item becomes empty here and is skipped
        // below.
        strItem.erase(0, strItem.find_first_not_of(" \t"));
        strItem.erase(strItem.find_last_not_of(" \t") + 1);
        if (strItem.empty())
            continue;
        // Anything but a single digit from 1 to 6 ("7", "12", "a") rejects the whole list, and
        // flags set by earlier items stay set.
        if (strItem.size() != 1 || strItem[0] < '1' || strItem[0] > '6')
            return false;
        // "1" sets index kMics - 1 and "6" sets index kMics - 6; a repeated number just sets the
        // same flag again.
        bMic[box::kMics - (strItem[0] - '0')] = TRUE;  // "Mic1" is the last flag
    }
    return true;
}

// Returns 1 after printing any failure on err, and 0 once the summary is printed.
int RunProbe(const PROBESETTINGS& settings, std::FILE* out, std::FILE* err)
{
    std::string error;
    // Picks the simulated or the real driver before any port is touched; on failure the reason is
    // printed.
    if (!d2xx::D2xxSelect(settings.strSimulate, error)) {
        std::fprintf(err, "%s\n", error.c_str());
        return 1;
    }
    box::SetDeviceOption(settings.strDevice);

    // The overall clock covers opening the link, the sensor queries and the stream.
    const auto start = std::chrono::steady_clock::now();
    box::CBoxLink link;
    if (!link.Open(box::EffectiveDevice(std::string()))) {
        std::fprintf(err, "Can't open communication ports\n%s\n", link.Info().strReason.c_str());
        return 1;
    }
    std::fprintf(out, "Box: %s\n", box::LinkText(link.Info()).c_str());
    if (const std::string strNote = box::OtherChipsNote(link.Info()); !strNote.empty())
        std::fprintf(err, "%s\n", strNote.c_str());
    if (link.Info().bStreamStopped)
        std::fprintf(err, "The box was still streaming from an earlier session; it was stopped first.\n");
    CSerialPort& cmd = link.Cmd();
    CSerialPort& data = link.Data();

    const int nMask = box::ChannelMask(settings.bMic);
    const int nChannels = box::ChannelCount(settings.bMic);
    STREAMSUMMARY summary;
    // The three queried words, in the order input 1, input 2, board.
    unsigned nWord[3] = {0, 0, 0};
    try {
        // Exceptions from the start: a dead box then fails in 2 s instead of 24.
        cmd.EnableExceptions();
        data.EnableExceptions();
        nWord[0] = box::QuerySensor(cmd, data, box::kQuerySensor1);
        nWord[1] = box::QuerySensor(cmd, data, box::kQuerySensor2);
        nWord[2] = box::QuerySensor(cmd, data, box::kQueryBoardTemp);
        std::fprintf(out, "Sensors: input 1 %u (%.3f mA), input 2 %u (%.3f mA), board %u (%.1f C)\n", nWord[0],
                     LoopMilliamps(nWord[0]), nWord[1], LoopMilliamps(nWord[1]), nWord[2], BoardCelsius(nWord[2]));
        Stream(cmd, data, nMask, nChannels, settings.nBlocks, summary);
    } catch (int nCode) {
        // A loss shows as a failed read too; the driver tells the two apart.
        if (!summary.pszLoss) {
            std::fprintf(err, "Serial port exception\n%s after %d of %d blocks\n",
                         CSerialPort::ErrorText(nCode).c_str(), summary.nBlocks, settings.nBlocks);
            return 1;
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "Memory exception\n");
        return 1;
    }
    // A loss is reported with the number of whole blocks that came before it.
    if (summary.pszLoss) {
        std::fprintf(err, "Data lost after %d of %d blocks\n%s\n", summary.nBlocks, settings.nBlocks, summary.pszLoss);
        return 1;
    }
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::fprintf(out, "Stream: %d blocks, %lld bytes, mask %d, %d channel(s)\n", summary.nBlocks, summary.nBytes, nMask,
                 nChannels);
    // Skipped when no block arrived, because min and max would still be the starting sentinels.
    for (int j = 0; j < nChannels && summary.nBlocks > 0; ++j)
        std::fprintf(out, "  channel %d (Mic%d): min %d, max %d\n", j, MicNumberAt(nMask, j), summary.vecMin[j],
                     summary.vecMax[j]);
    if (summary.nBlocks > 0)
        std::fprintf(out, "Stream sensor words: input 1 %u, input 2 %u\n", summary.nLastSensor[0], summary.nLastSensor[1]);
    const double dStream = summary.dStreamSeconds;
    // Example: 366 blocks in 3.05 s of streaming prints 120.0 blocks/s; with no streaming time the
    // rate prints as 0.
    std::fprintf(out, "Elapsed: %.3f s in all, %.3f s streaming (%.1f blocks/s)\n", dSeconds, dStream,
                 dStream > 0 ? summary.nBlocks / dStream : 0.0);
    return 0;
}
