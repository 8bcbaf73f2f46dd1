/*
 * Builds the box's commands from single-byte exchanges. Each byte is written on the command port,
 * and one answer byte is read on the data port, so commands go in lock-step. Capture and stream
 * starts share the buzzer-and-mask setup. Stream stops and the stale-stream check share a halt
 * that lowers RTS, sends ESC, waits and discards what arrived.
 */
#include "instrument/BoxProtocol.h"

#include "instrument/CSerialPort.h"
#include "platform/Sleep.h"

namespace box {

int ChannelMask(const BOOL bMic[kMics])
{
    int nMask = 0;
    for (int i = 0; i < kMics; ++i) {
        if (bMic[i])
            nMask |= 1 << i;
    }
    return nMask;
}

int ChannelCount(const BOOL bMic[kMics])
{
    int n = 0;
    for (int i = 0; i < kMics; ++i)
        n += bMic[i] ? 1 : 0;
    return n;
}

void SendByte(CSerialPort& cmd, CSerialPort& data, char byte)
{
    cmd.WriteByte(byte, nullptr);
    // The answer only paces the exchange; its value means nothing to us.
    data.ReadByte();
}

void SendCommand(CSerialPort& cmd, CSerialPort& data, char command)
{
    SendByte(cmd, data, kPrefix);
    SendByte(cmd, data, command);
}

unsigned ReadWord(CSerialPort& data)
{
    const unsigned nHigh = data.ReadByte();
    const unsigned nLow = data.ReadByte();
    // For example, bytes 0x12 then 0x34 give 0x1234, which is 4660.
    return nHigh * 256 + nLow;
}

unsigned QuerySensor(CSerialPort& cmd, CSerialPort& data, char command)
{
    SendCommand(cmd, data, command);
    return ReadWord(data);
}

static void SendBuzzerAndMask(CSerialPort& cmd, CSerialPort& data, bool bBuzzer, int nMask)
{
    SendCommand(cmd, data, bBuzzer ? kBuzzerOn : kBuzzerOff);
    SendCommand(cmd, data, kSelectMask);
    // Only the low 8 bits go on the wire; six inputs need bits 0 to 5.
    SendByte(cmd, data, static_cast<char>(nMask & 0xFF));
}

void CaptureBegin(CSerialPort& cmd, CSerialPort& data, bool bBuzzer, int nMask)
{
    SendBuzzerAndMask(cmd, data, bBuzzer, nMask);
    SendCommand(cmd, data, kCapture);
}

void CaptureEnd(CSerialPort& cmd, CSerialPort& data) { SendCommand(cmd, data, kBuzzerOff); }

void StreamStart(CSerialPort& cmd, CSerialPort& data, bool bBuzzer, int nMask)
{
    // Waiting and then purging both ports keeps leftover bytes from being read as answers to the
    // setup exchanges that follow.
    platform::Sleep(kStreamSettleMs);
    cmd.Purge();
    data.Purge();
    SendBuzzerAndMask(cmd, data, bBuzzer, nMask);
    // RTS goes up only after the mask exchange and before 'S', the last answered command.
    data.SetRts(true);
    SendCommand(cmd, data, kStream);
}

static void HaltStream(CSerialPort& cmd, CSerialPort& data)
{
    data.SetRts(false);
    // ESC gets no answer, so it is written directly rather than through SendByte; reading an
    // answer here would consume a stream byte.
    cmd.WriteByte(kEsc, nullptr);
    // What the box sent before it saw ESC is still on its way; let it land, then drop it.
    platform::Sleep(kStreamSettleMs);
    data.Purge();
}

void StreamStop(CSerialPort& cmd, CSerialPort& data)
{
    HaltStream(cmd, data);
    SendCommand(cmd, data, kBuzzerOff);
}

void StreamAbort(CSerialPort& cmd, CSerialPort& data)
{
    // Unlike StreamStop, this neither waits nor purges nor reads anything.
    cmd.DisableExceptions();
    data.DisableExceptions();
    data.SetRts(false);
    cmd.WriteByte(kEsc, nullptr);
}

static bool DataArriving(CSerialPort& data)
{
    // A driver may start receiving only once asked: ask, give the box time to send, look again.
    data.GetQueueStatus();
    platform::Sleep(kQuietCheckMs);
    return data.GetQueueStatus() > 0;
}

bool StopStaleStream(CSerialPort& cmd, CSerialPort& data, bool& bStopped)
{
    bStopped = false;
    if (!DataArriving(data))
        return true;
    bStopped = true;
    HaltStream(cmd, data);
    // After the halt, data still arriving means the sender ignored ESC, and the result is false.
    return !DataArriving(data);
}

void SwapWords(std::uint16_t* pWords, int nWords)
{
    for (int i = 0; i < nWords; ++i)
        pWords[i] = static_cast<std::uint16_t>((pWords[i] >> 8) | (pWords[i] << 8));
}

}  // namespace box
