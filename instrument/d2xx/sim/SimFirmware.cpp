/*
 * Models the box's command channel one byte at a time: a '!' prefix arms a command letter, 'M'
 * makes the next byte an input mask, and ESC ends a stream. Answers and reading words go to the
 * stream's outgoing queue unless the box is silent. Protocol slips are counted as breaches, with
 * the first few kept as text. Reset returns every counter and state to power-on, optionally with a
 * stream already running.
 */
#include "instrument/d2xx/sim/SimFirmware.h"

#include <cstdio>

namespace sim {
namespace {

constexpr std::uint8_t kPrefix = '!';
constexpr std::uint8_t kEsc = 27;
constexpr int kAllInputs = 0x3F;

// Printable bytes show both ways, so 65 becomes "'A' (65)"; others show only as a number, so 27
// becomes "27".
std::string ByteText(int nByte)
{
    char sz[32];
    if (nByte >= 32 && nByte < 127)
        std::snprintf(sz, sizeof sz, "'%c' (%d)", nByte, nByte);
    else
        std::snprintf(sz, sizeof sz, "%d", nByte);
    return sz;
}

}  // namespace

void CSimFirmware::Reset(const SIMOPTIONS& options)
{
    m_options = options;
    m_signal.SetMask(0);
    m_stream.Clear();
    m_nState = STATE::Idle;
    m_bBuzzer = false;
    m_nCaptures = m_nStreams = 0;
    m_vecBreaches.clear();
    m_nBreaches = 0;
    m_vecCommandBytes.clear();
    m_nCommandBytes = 0;
    // Left streaming by a session that ended without ESC (a crash, a host power glitch).
    if (options.bStreaming && !options.bSilent && !options.bAbsent) {
        m_signal.SetMask(kAllInputs);
        m_stream.Start(0, m_signal, LoopWord(options.dLoop1mA), LoopWord(options.dLoop2mA), options.nStallBlocks);
        m_stream.SetRts(true, 0);
    }
}

void CSimFirmware::RecordBreach(BREACHKIND nKind, int nByte)
{
    // The count keeps growing after the log is full, so totals stay exact.
    ++m_nBreaches;
    if (m_vecBreaches.size() >= kMaxLoggedBreaches)
        return;
    std::string strText;
    switch (nKind) {
    case BREACHKIND::DataChannelWrite: strText = "byte written on the data channel"; break;
    case BREACHKIND::CommandChannelRead: strText = "read on the command channel"; break;
    case BREACHKIND::MissingPrefix: strText = "command byte without prefix"; break;
    case BREACHKIND::UnknownCommand: strText = "unknown command"; break;
    case BREACHKIND::CommandDuringStream: strText = "byte other than ESC during a stream"; break;
    }
    // A negative nByte means the breach has no byte to show.
    if (nByte >= 0)
        strText += ": " + ByteText(nByte);
    m_vecBreaches.push_back({nKind, nByte, strText});
}

void CSimFirmware::Answer(std::uint8_t byte)
{
    // The value only paces the host; echoing the byte makes a trace easy to read.
    if (!m_options.bSilent)
        m_stream.Queue(&byte, 1);
}

void CSimFirmware::SendWord(std::uint16_t w)
{
    // High byte first: 0x1234 goes out as 0x12, then 0x34.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w & 0xFF)};
    if (!m_options.bSilent)
        m_stream.Queue(bytes, 2);
}

void CSimFirmware::OnCommandByte(std::uint8_t byte, std::int64_t nNow)
{
    ++m_nCommandBytes;
    if (m_vecCommandBytes.size() < kMaxLoggedCommandBytes)
        m_vecCommandBytes.push_back(byte);

    // The mask parameter may take any value, 27 and 33 included.
    if (m_nState == STATE::AwaitMask) {
        // The mask byte is echoed like any answer, then the signal is rebuilt with the configured
        // amplitudes.
        Answer(byte);
        m_signal.SetMask(byte, m_options.nAmplitude);
        m_nState = STATE::Idle;
        return;
    }
    // ESC stops a stream and drops a half-typed command in any state, even when nothing is
    // streaming.
    if (byte == kEsc) {
        m_stream.Stop(nNow);
        m_nState = STATE::Idle;
        return;
    }
    // While streaming, any byte but ESC is refused without an echo.
    if (m_stream.IsStreaming()) {
        RecordBreach(BREACHKIND::CommandDuringStream, byte);
        return;
    }
    // Echoed before the prefix check, so a byte missing its prefix still gets its echo.
    Answer(byte);
    if (byte == kPrefix) {
        m_nState = STATE::AwaitCommand;
        return;
    }
    if (m_nState != STATE::AwaitCommand) {
        RecordBreach(BREACHKIND::MissingPrefix, byte);
        return;
    }
    // Back to Idle before running, so 'M' can move on to AwaitMask.
    m_nState = STATE::Idle;
    RunCommand(byte, nNow);
}

void CSimFirmware::RunCommand(std::uint8_t byte, std::int64_t nNow)
{
    switch (byte) {
    case '1': SendWord(LoopWord(m_options.dLoop1mA)); break;
    case '2': SendWord(LoopWord(m_options.dLoop2mA)); break;
    case 'T': SendWord(BoardTempWord(m_options.dBoardTempC)); break;
    case 'B': m_bBuzzer = !m_options.bSilent; break;
    case 'b': m_bBuzzer = false; break;
    case 'M': m_nState = STATE::AwaitMask; break;
    case 's':
        if (!m_options.bSilent) {
            // One block of frames without the sensor word: with all six inputs this is 256 times
            // 12 bytes, or 3072.
            std::vector<std::uint8_t> vecCapture(static_cast<std::size_t>(CSimSignal::kFramesPerBlock) *
                                                 m_signal.FrameBytes());
            m_signal.Frames(0, CSimSignal::kFramesPerBlock, vecCapture.data());
            m_stream.Queue(vecCapture.data(), vecCapture.size());
        }
        // Captures and streams are counted even when silent suppresses their data.
        ++m_nCaptures;
        break;
    case 'S':
        if (!m_options.bSilent)
            m_stream.Start(nNow, m_signal, LoopWord(m_options.dLoop1mA), LoopWord(m_options.dLoop2mA),
                           m_options.nStallBlocks);
        ++m_nStreams;
        break;
    default: RecordBreach(BREACHKIND::UnknownCommand, byte); break;
    }
}

}  // namespace sim
