#pragma once
// One emulated dual-channel chip with the box behind it: the vendor requests the chip answers
// on endpoint 0, the command bytes it passes to the box on channel A, and the box's bytes it
// receives on channel B, all in time. The box is the simulated back end's own firmware and
// stream. Every call takes the time in microseconds on one steady clock; the model advances
// to it before it acts. Callers hold Mutex().
#include "instrument/d2xx/sim/SimFirmware.h"
#include "instrument/d2xx/sim/VirtualClock.h"
#include "tools/emu/CEmuInterface.h"
#include "tools/emu/ChipEeprom.h"
#include "tools/emu/ChipSpec.h"

#include <array>
#include <functional>
#include <mutex>
#include <vector>

namespace emu {

// What a chip did, for the report at the end and for tests.
struct CHIPSTATS {
    long long nInUrbs[2] = {0, 0};     // read URBs submitted per channel
    long long nToHost[2] = {0, 0};     // payload bytes sent to the host
    long long nLost[2] = {0, 0};       // bytes lost before the host could have them
    long long nOverruns[2] = {0, 0};   // receive FIFO overflows
    long long nCommandBytes = 0;       // bytes the box took on channel A
    long long nBlocks = 0;             // stream blocks the box sent
    long long nBreaches = 0;           // protocol breaches the box saw
    int nBaud[2] = {0, 0};
    int nLatencyMs[2] = {0, 0};
    bool bUnplugged = false;
};

class CEmuChip {
public:
    static constexpr std::int64_t kStepMicroseconds = 125;  // a USB microframe
    static constexpr int kBoxBaud = 6000000;

    explicit CEmuChip(const CHIPSPEC& spec);

    std::mutex& Mutex() { return m_mutex; }
    const CHIPSPEC& Spec() const { return m_spec; }
    // Where completed read URBs go (the transport's per-client queues).
    void SetSink(std::function<void(INURB*)> sink) { m_sink = std::move(sink); }
    // Called once, from within Advance, when the box's stream reaches nBlocks.
    void SetBlockTrigger(long long nBlocks, std::function<void()> trigger);

    void Advance(std::int64_t nNow);
    // A control transfer: bytes of the data stage moved (in either direction), or -errno.
    int Control(const std::uint8_t setup[8], std::uint8_t* pData, int nLength, std::int64_t nNow);
    // A bulk write: the bytes taken, or -errno.
    int BulkOut(std::uint8_t nEndpoint, const std::uint8_t* pData, int nLength, std::int64_t nNow);
    // A read URB at an IN endpoint: 0, or -errno.
    int SubmitIn(std::uint8_t nEndpoint, INURB* pUrb, std::int64_t nNow);
    // Takes a waiting URB back; false when it is not waiting (completed already).
    bool Discard(INURB* pUrb);
    // Gone from the bus: every waiting URB ends with ENODEV.
    void Unplug();
    bool IsUnplugged() const { return m_bUnplugged; }
    // The receiving side has hung: nothing more moves, read URBs wait for ever.
    bool IsHung() const { return m_bHung; }
    // The box is streaming blocks.
    bool IsStreaming() const { return m_firmware.Stream().IsStreaming(); }

    CHIPSTATS Stats() const;
    std::uint16_t EepromWord(int nWord) const { return m_eeprom.Read(nWord); }

private:
    // Catches the model up to a request's time; false when the chip went from the bus on the
    // way (an unplug is a point of the stream), so the request fails as any after it does.
    bool Reach(std::int64_t nNow, bool bRead = false);
    std::int64_t BoxNow(std::int64_t nNow) const;
    void Step(std::int64_t nNow);
    // The box's bytes up to nNow into channel B's FIFO.
    void Feed(std::int64_t nNow);
    void Deliver(const std::uint8_t* pBytes, std::size_t nBytes);
    void Complete(std::vector<INURB*>& completed);
    void CheckTriggers();
    int Vendor(const std::uint8_t setup[8], std::uint8_t* pData, int nLength, std::int64_t nNow);
    int Standard(const std::uint8_t setup[8], std::uint8_t* pData, int nLength);
    bool Understood(int nInterface) const;

    std::mutex m_mutex;
    CHIPSPEC m_spec;
    std::array<CEmuInterface, 2> m_interfaces;
    std::array<int, 2> m_nBaud{9600, 9600};
    std::array<int, 2> m_nLineFormat{8, 8};  // 8 data bits, no parity, 1 stop bit
    sim::CSimFirmware m_firmware;
    sim::CVirtualClock m_boxClock;  // virtual for a `fast` box: it sends as fast as it is read
    CChipEeprom m_eeprom;
    std::int64_t m_nLast = 0;
    bool m_bUnplugged = false;
    bool m_bUnplugDue = false;  // `bUnplugOnRead`: the point has passed, the read not yet come
    bool m_bHung = false;
    bool m_bLossDone = false;
    long long m_nCommandBytes = 0;
    std::function<void(INURB*)> m_sink;
    long long m_nTriggerBlocks = -1;
    std::function<void()> m_trigger;
};

}  // namespace emu
