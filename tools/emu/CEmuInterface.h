#pragma once
// One channel of the emulated chip as the host's bulk IN endpoint sees it: a 4 KiB receive
// FIFO filled by the line, and packets of up to one maximum size, each led by the modem and
// line status bytes, sent into the read URBs waiting at the endpoint. A full packet goes out
// as soon as there is data for it; anything less, or the status bytes alone, only when the
// latency timer has run out. An URB ends with its first short packet or when it is full.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace emu {

// A read URB handed to the endpoint. The buffer belongs to the transport.
struct INURB {
    std::uint8_t* pData = nullptr;
    int nLength = 0;
    int nActual = 0;
    int nStatus = 0;  // 0 or -errno
    bool bShortNotOk = false;
    void* pOwner = nullptr;
};

class CEmuInterface {
public:
    static constexpr std::size_t kFifoBytes = 4096;
    static constexpr std::uint8_t kLineIdle = 0x60;  // transmitter empty
    static constexpr std::uint8_t kLineOverrun = 0x02;
    static constexpr std::uint8_t kLineFraming = 0x08;

    explicit CEmuInterface(int nPacket) : m_nPacket(nPacket) {}

    // Bytes from the line. Those that find the FIFO full are lost, and the next packet
    // reports an overrun.
    void Receive(const std::uint8_t* pBytes, std::size_t nBytes);
    // Bytes lost before they reached the FIFO (a forced loss, a wrong baud rate).
    void Lose(std::size_t nBytes, std::uint8_t nWhy);
    std::size_t FifoFree() const { return kFifoBytes - m_fifo.size(); }
    std::size_t FifoUsed() const { return m_fifo.size(); }

    void Submit(INURB* pUrb) { m_pending.push_back(pUrb); ++m_nSubmitted; }
    // Takes a waiting URB back; false when it is not waiting here.
    bool Remove(INURB* pUrb);
    bool HasPending() const { return !m_pending.empty(); }
    // Sends what the chip sends by time nNow (microseconds); completed URBs are appended.
    // Returns the packets sent.
    int Pump(std::int64_t nNow, std::vector<INURB*>& completed);
    // Ends every waiting URB with status -nErrno.
    void FailAll(int nErrno, std::vector<INURB*>& completed);

    void Purge();
    void SetLatency(int nMs) { m_nLatencyMs = nMs < 1 ? 1 : nMs; }
    int Latency() const { return m_nLatencyMs; }
    void SetModem(std::uint8_t nModem) { m_nModem = nModem; }
    std::uint8_t Modem() const { return m_nModem; }
    std::uint8_t Line() const { return static_cast<std::uint8_t>(kLineIdle | m_nErrors); }

    long long Submitted() const { return m_nSubmitted; }
    long long BytesToHost() const { return m_nToHost; }
    long long BytesLost() const { return m_nLost; }
    long long Overruns() const { return m_nOverruns; }

private:
    void SendPacket(INURB* pUrb, std::size_t nPayload, bool bShort, std::int64_t nNow);

    int m_nPacket;
    int m_nLatencyMs = 16;  // the chip's own default
    std::int64_t m_nLastSent = 0;
    std::deque<std::uint8_t> m_fifo;
    std::deque<INURB*> m_pending;
    std::uint8_t m_nModem = 0;
    std::uint8_t m_nErrors = 0;  // line status errors not yet reported in a packet
    long long m_nSubmitted = 0;
    long long m_nToHost = 0;
    long long m_nLost = 0;
    long long m_nOverruns = 0;
};

}  // namespace emu
