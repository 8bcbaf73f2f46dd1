/*
 * Models one emulated chip in time. Each host request first catches the model up to the request's
 * time, and Advance Steps in microframes while read URBs wait. Each Step feeds the box's stream
 * bytes into channel B's FIFO and pumps packets into the URBs waiting at both channels. Control
 * transfers split into standard requests, answered from the descriptors, and vendor requests,
 * which set each channel's baud rate, line format, latency and RTS or reach the EEPROM. Completed
 * URBs leave through the sink, and the stream's block count drives the unplug, hang and trigger
 * points.
 */
#include "tools/emu/CEmuChip.h"

#include "instrument/d2xx/sim/SimulatedBox.h"
#include "tools/emu/ChipDescriptors.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace emu {
namespace {

// Vendor requests on endpoint 0.
enum : std::uint8_t {
    kReset = 0x00,
    kModemControl = 0x01,
    kFlowControl = 0x02,
    kBaudRate = 0x03,
    kLineFormat = 0x04,
    kPollModemStatus = 0x05,
    kEventChar = 0x06,
    kErrorChar = 0x07,
    kSetLatency = 0x09,
    kGetLatency = 0x0A,
    kBitMode = 0x0B,
    kReadPins = 0x0C,
    kReadEeprom = 0x90,
    kWriteEeprom = 0x91,
    kEraseEeprom = 0x92,
};
constexpr std::uint16_t kResetPort = 0;
constexpr std::uint16_t kPurgeReceive = 2;  // what libftdi's receive purge sends
constexpr std::uint8_t kModemCts = 0x10;
constexpr std::uint8_t kModemDsr = 0x20;
constexpr std::uint8_t kRequestIn = 0x80;
constexpr std::uint8_t kTypeMask = 0x60;
constexpr std::uint8_t kTypeVendor = 0x40;
constexpr double kBaudTolerance = 0.03;

// The divisor the host encoded back into a baud rate. High-speed chips take a 17-bit divisor
// with a 120 MHz / 10 clock switch; the others a 3 MHz clock only.
int DecodeBaud(std::uint16_t nValue, std::uint16_t nIndex, CHIPCLASS nClass)
{
    static const int kEighths[8] = {0, 4, 2, 1, 3, 5, 6, 7};
    std::uint32_t nEncoded = nValue;
    int nBase = 3000000;
    // Example: a high-speed chip given value 2 and index 0x0200 gets 0x0200 << 8, which sets bit
    // 17, so the base becomes 12 MHz. The mask leaves 2, the divisor is 2.0 and the result is
    // 6000000, exactly kBoxBaud.
    if (nClass == CHIPCLASS::HighSpeed) {
        nEncoded |= static_cast<std::uint32_t>(nIndex & 0xFF00) << 8;
        if (nEncoded & 0x20000)
            nBase = 12000000;
        nEncoded &= 0x1FFFF;
    } else {
        // Only the index's low bit extends the value; e.g. value 2 with index 0 gives 3000000 / 2
        // = 1500000.
        nEncoded |= static_cast<std::uint32_t>(nIndex & 0x0001) << 16;
    }
    // Encoded 0 and 1 are whole rates, not divisors: on the 3 MHz clock they give 3000000 and
    // 2000000.
    if (nEncoded == 0)
        return nBase;
    if (nEncoded == 1)
        return nBase * 2 / 3;
    // The low 14 bits are the whole divisor; the three bits above them pick an eighth from
    // kEighths.
    const double dDivisor = (nEncoded & 0x3FFF) + kEighths[(nEncoded >> 14) & 7] / 8.0;
    return static_cast<int>(std::lround(nBase / dDivisor));
}

}  // namespace

// Both channels take the packet size of the chip's class. With a box attached, both report CTS and
// DSR in their modem status byte; without one, neither does.
CEmuChip::CEmuChip(const CHIPSPEC& spec)
    : m_spec(spec),
      m_interfaces{CEmuInterface(PacketSize(spec.nClass)), CEmuInterface(PacketSize(spec.nClass))},
      m_eeprom(spec)
{
    m_firmware.Reset(spec.box);
    m_boxClock.SetVirtual(spec.box.bFast);
    const std::uint8_t nModem = spec.bBox ? (kModemCts | kModemDsr) : 0;
    for (CEmuInterface& itf : m_interfaces)
        itf.SetModem(nModem);
}

void CEmuChip::SetBlockTrigger(long long nBlocks, std::function<void()> trigger)
{
    // A later call replaces the earlier trigger; -1 turns it off.
    m_nTriggerBlocks = nBlocks;
    m_trigger = std::move(trigger);
}

std::int64_t CEmuChip::BoxNow(std::int64_t nNow) const
{
    // A fast box runs on its own virtual clock, which Feed moves ahead whenever the FIFO can take
    // more; otherwise the box shares the caller's time.
    return m_spec.box.bFast ? m_boxClock.Now() : nNow;
}

bool CEmuChip::Understood(int nInterface) const
{
    // With a 3% tolerance around 6000000, rates from 5820000 to 6180000 pass, and only while the
    // line format is 8.
    const double dBaud = m_nBaud[static_cast<std::size_t>(nInterface)];
    return m_nLineFormat[static_cast<std::size_t>(nInterface)] == 8 &&
           std::fabs(dBaud - kBoxBaud) <= kBaudTolerance * kBoxBaud;
}

void CEmuChip::Advance(std::int64_t nNow)
{
    if (m_bUnplugged)
        return;
    // Time never runs back: a request at or before the last time still steps once at that time, so
    // a URB submitted just now can take data already in the FIFO.
    if (nNow <= m_nLast) {
        Step(m_nLast);
        return;
    }
    // With nothing waiting at the endpoints the FIFO only fills: one step does.
    if (!m_interfaces[0].HasPending() && !m_interfaces[1].HasPending()) {
        Step(nNow);
    } else {
        // Microframe steps let full packets and the latency timer fire when they would. From 0 to
        // 300 the steps fall at 125, 250 and 300; an unplug on the way stops them.
        for (std::int64_t t = m_nLast + kStepMicroseconds;; t += kStepMicroseconds) {
            Step(std::min(t, nNow));
            if (t >= nNow || m_bUnplugged)
                break;
        }
    }
    // Set even after an early stop, so the next call starts from nNow.
    m_nLast = nNow;
}

void CEmuChip::Step(std::int64_t nNow)
{
    // A hung chip moves nothing, so its waiting URBs never complete here.
    if (m_bHung)
        return;
    std::vector<INURB*> completed;
    int nPackets = 0;
    do {
        Feed(nNow);
        nPackets = 0;
        for (CEmuInterface& itf : m_interfaces)
            nPackets += itf.Pump(nNow, completed);
        // A fast box keeps the FIFO full for as long as URBs wait.
    } while (m_spec.box.bFast && nPackets > 0 && m_interfaces[1].HasPending());
    Complete(completed);
    CheckTriggers();
}

void CEmuChip::Feed(std::int64_t nNow)
{
    if (!m_spec.bBox)
        return;
    sim::CSimStream& stream = m_firmware.Stream();
    CEmuInterface& data = m_interfaces[1];
    if (m_spec.box.bFast) {
        // TimeFor gives the box time at which the stream holds enough bytes to fill the FIFO's
        // free space; a negative answer leaves the virtual clock where it is.
        const std::int64_t nReady = stream.TimeFor(data.FifoFree());
        if (nReady >= 0)
            m_boxClock.AdvanceTo(nReady);
    }
    std::size_t nAvailable = stream.Available(BoxNow(nNow));
    // The `overrun` option: the chip loses bytes in the middle of that block of a stream.
    if (m_spec.box.nOverrunBlocks >= 0 && !m_bLossDone && stream.IsStreaming()) {
        // nAt is the stream offset halfway into block nOverrunBlocks; e.g. 1024-byte blocks and
        // block 2 give 2048 + 512 = 2560. nBefore is what must still be delivered ahead of the
        // loss.
        const long long nAt = m_spec.box.nOverrunBlocks * stream.BlockBytes() + stream.BlockBytes() / 2;
        const long long nBefore = static_cast<long long>(stream.Queued()) + std::max(0LL, nAt - stream.StreamOffset());
        // The loss waits until the bytes before it and the whole lost run are both available, so
        // it is retried on later feeds; m_bLossDone keeps it to one loss.
        if (static_cast<long long>(nAvailable) >= nBefore + static_cast<long long>(sim::CSimulatedBox::kOverrunBytes)) {
            std::vector<std::uint8_t> before(static_cast<std::size_t>(nBefore));
            stream.Take(before.data(), before.size());
            Deliver(before.data(), before.size());
            // The lost bytes leave the stream without reaching the FIFO, and channel B's next
            // packet reports an overrun.
            stream.Drop(sim::CSimulatedBox::kOverrunBytes);
            data.Lose(sim::CSimulatedBox::kOverrunBytes, CEmuInterface::kLineOverrun);
            m_bLossDone = true;
            // Recomputed because the Take and Drop above used part of what was available.
            nAvailable = stream.Available(BoxNow(nNow));
        }
    }
    // Chunks of one FIFO's size; Receive drops whatever does not fit.
    std::uint8_t chunk[4096];
    while (nAvailable > 0) {
        const std::size_t n = std::min(nAvailable, sizeof chunk);
        stream.Take(chunk, n);
        Deliver(chunk, n);
        nAvailable -= n;
    }
}

void CEmuChip::Deliver(const std::uint8_t* pBytes, std::size_t nBytes)
{
    // At another baud rate or format the chip sees only framing errors.
    if (Understood(1))
        m_interfaces[1].Receive(pBytes, nBytes);
    else
        m_interfaces[1].Lose(nBytes, CEmuInterface::kLineFraming);
}

void CEmuChip::Complete(std::vector<INURB*>& completed)
{
    // With no sink set, completed URBs are dropped from the list unreported.
    if (m_sink) {
        for (INURB* pUrb : completed)
            m_sink(pUrb);
    }
    completed.clear();
}

void CEmuChip::CheckTriggers()
{
    const long long nBlocks = m_firmware.Stream().BlocksDelivered();
    // With bUnplugOnRead the unplug waits for the next read submission (see Reach); otherwise it
    // happens at this step and fails every URB still waiting.
    if (m_spec.nUnplugAfterBlocks >= 0 && nBlocks >= m_spec.nUnplugAfterBlocks && !m_bUnplugged) {
        if (m_spec.bUnplugOnRead)
            m_bUnplugDue = true;
        else
            Unplug();
    }
    // Nothing clears m_bHung, so the hang lasts.
    if (m_spec.nHangAfterBlocks >= 0 && nBlocks >= m_spec.nHangAfterBlocks)
        m_bHung = true;
    if (m_nTriggerBlocks >= 0 && nBlocks >= m_nTriggerBlocks) {
        // Cleared before the call, so the trigger fires once; a trigger that calls SetBlockTrigger
        // arms a new one.
        m_nTriggerBlocks = -1;
        if (m_trigger)
            m_trigger();
    }
}

void CEmuChip::Unplug()
{
    if (m_bUnplugged)
        return;
    m_bUnplugged = true;
    std::vector<INURB*> completed;
    for (CEmuInterface& itf : m_interfaces)
        itf.FailAll(ENODEV, completed);
    Complete(completed);
}

bool CEmuChip::Reach(std::int64_t nNow, bool bRead)
{
    // An unplugged model no longer moves. A due unplug takes effect only on a read, after the
    // catch-up that may have completed URBs with data.
    if (!m_bUnplugged)
        Advance(nNow);
    if (bRead && m_bUnplugDue)
        Unplug();
    return !m_bUnplugged;
}

int CEmuChip::SubmitIn(std::uint8_t nEndpoint, INURB* pUrb, std::int64_t nNow)
{
    // An unknown endpoint answers -ENOENT while plugged in and -ENODEV after.
    if (nEndpoint != kEndpointInA && nEndpoint != kEndpointInB)
        return m_bUnplugged ? -ENODEV : -ENOENT;
    if (!Reach(nNow, true))
        return -ENODEV;
    m_interfaces[nEndpoint == kEndpointInA ? 0 : 1].Submit(pUrb);
    Advance(nNow);  // a chip whose latency has run out answers at once
    return 0;
}

bool CEmuChip::Discard(INURB* pUrb)
{
    for (CEmuInterface& itf : m_interfaces) {
        if (itf.Remove(pUrb))
            return true;
    }
    return false;
}

int CEmuChip::BulkOut(std::uint8_t nEndpoint, const std::uint8_t* pData, int nLength, std::int64_t nNow)
{
    if (nEndpoint != kEndpointOutA && nEndpoint != kEndpointOutB)
        return m_bUnplugged ? -ENODEV : -ENOENT;
    if (!Reach(nNow))
        return -ENODEV;
    // Channel B's transmit line does not reach the box; channel A's does, at the right rate.
    if (nEndpoint == kEndpointOutA && m_spec.bBox && Understood(0)) {
        const std::int64_t nBoxNow = BoxNow(nNow);
        for (int i = 0; i < nLength; ++i)
            m_firmware.OnCommandByte(pData[i], nBoxNow);
        m_nCommandBytes += nLength;
    }
    Advance(nNow);
    // The whole length is reported taken, even when the bytes reached no box.
    return nLength;
}

int CEmuChip::Control(const std::uint8_t setup[8], std::uint8_t* pData, int nLength, std::int64_t nNow)
{
    if (!Reach(nNow))
        return -ENODEV;
    // Bits 5 and 6 of bmRequestType give the request type; anything not vendor, class included,
    // goes to Standard.
    const int nResult = (setup[0] & kTypeMask) == kTypeVendor ? Vendor(setup, pData, nLength, nNow)
                                                                : Standard(setup, pData, nLength);
    Advance(nNow);
    return nResult;
}

int CEmuChip::Standard(const std::uint8_t setup[8], std::uint8_t* pData, int nLength)
{
    const std::uint8_t nRequest = setup[1];
    const int nValue = setup[2] | setup[3] << 8;
    std::vector<std::uint8_t> reply;
    // The descriptor type is in the value's high byte: 1 device, 2 configuration, 3 string with
    // its index in the low byte. An empty reply becomes a stall.
    if (nRequest == 6 && (setup[0] & kRequestIn)) {  // GET_DESCRIPTOR
        switch (nValue >> 8) {
        case 1: reply = DeviceDescriptor(m_spec); break;
        case 2: reply = ConfigDescriptor(m_spec); break;
        case 3: reply = StringDescriptor(m_spec, nValue & 0xFF); break;
        default: break;
        }
        if (reply.empty())
            return -EPIPE;
    } else if (nRequest == 0 && (setup[0] & kRequestIn)) {  // GET_STATUS
        reply = {0, 0};
    } else if (nRequest == 8 && (setup[0] & kRequestIn)) {  // GET_CONFIGURATION
        reply = {1};
    } else if (!(setup[0] & kRequestIn)) {
        return 0;  // SET_CONFIGURATION, SET_INTERFACE, CLEAR_FEATURE: nothing to change
    } else {
        return -EPIPE;
    }
    // Replies are cut to the host's length, so a 9-byte read of a longer configuration descriptor
    // returns 9.
    const int n = std::min(nLength, static_cast<int>(reply.size()));
    std::memcpy(pData, reply.data(), static_cast<std::size_t>(n));
    return n;
}

int CEmuChip::Vendor(const std::uint8_t setup[8], std::uint8_t* pData, int nLength, std::int64_t nNow)
{
    const std::uint8_t nRequest = setup[1];
    const std::uint16_t nValue = static_cast<std::uint16_t>(setup[2] | setup[3] << 8);
    const std::uint16_t nIndex = static_cast<std::uint16_t>(setup[4] | setup[5] << 8);
    // Port requests name the channel in the index's low byte: 1 for A, 2 for B.
    const int nInterface = (nIndex & 0xFF) == 2 ? 1 : 0;
    CEmuInterface& itf = m_interfaces[static_cast<std::size_t>(nInterface)];
    auto reply = [&](std::initializer_list<std::uint8_t> bytes) {
        const int n = std::min(nLength, static_cast<int>(bytes.size()));
        std::copy_n(bytes.begin(), n, pData);
        return n;
    };
    switch (nRequest) {
    case kReset:
        // Only a port reset or a receive purge clears the channel's FIFO and error bits; any other
        // reset value is accepted without effect.
        if (nValue == kResetPort || nValue == kPurgeReceive)
            itf.Purge();
        return 0;
    case kModemControl:
        // RTS of channel B is the box's "go ahead" for its stream.
        if ((nValue & 0x0200) && nInterface == 1 && m_spec.bBox)
            m_firmware.Stream().SetRts((nValue & 0x02) != 0, BoxNow(nNow));
        return 0;
    case kBaudRate:
        // Understood compares this with kBoxBaud: a wrong rate turns channel B's data into framing
        // errors and drops channel A's commands.
        m_nBaud[static_cast<std::size_t>(nInterface)] = DecodeBaud(nValue, nIndex, m_spec.nClass);
        return 0;
    case kLineFormat:
        // Only 8 with every higher bit clear counts; e.g. 0x0108 stays 0x0108 after the mask and
        // marks the format unusable.
        m_nLineFormat[static_cast<std::size_t>(nInterface)] = (nValue & 0x1FFF) == 8 ? 8 : -1;
        return 0;
    case kPollModemStatus:
        return reply({itf.Modem(), itf.Line()});
    case kSetLatency:
        // Only the low byte is used; SetLatency raises 0 to 1 ms.
        itf.SetLatency(nValue & 0xFF);
        return 0;
    case kGetLatency:
        return reply({static_cast<std::uint8_t>(itf.Latency())});
    case kReadPins:
        return reply({0xFF});
    case kFlowControl:
    case kEventChar:
    case kErrorChar:
    case kBitMode:
        return 0;
    case kReadEeprom: {
        // The word goes back low byte first.
        const std::uint16_t nWord = m_eeprom.Read(nIndex);
        return reply({static_cast<std::uint8_t>(nWord & 0xFF), static_cast<std::uint8_t>(nWord >> 8)});
    }
    case kWriteEeprom:
        m_eeprom.Write(nIndex, nValue);
        return 0;
    case kEraseEeprom:
        m_eeprom.Erase();
        return 0;
    default:
        return -EPIPE;
    }
}

CHIPSTATS CEmuChip::Stats() const
{
    CHIPSTATS stats;
    for (std::size_t k = 0; k < 2; ++k) {
        stats.nInUrbs[k] = m_interfaces[k].Submitted();
        stats.nToHost[k] = m_interfaces[k].BytesToHost();
        stats.nLost[k] = m_interfaces[k].BytesLost();
        stats.nOverruns[k] = m_interfaces[k].Overruns();
        stats.nBaud[k] = m_nBaud[k];
        stats.nLatencyMs[k] = m_interfaces[k].Latency();
    }
    stats.nCommandBytes = m_nCommandBytes;
    stats.nBlocks = m_firmware.Stream().BlocksDelivered();
    stats.nBreaches = m_firmware.BreachCount();
    stats.bUnplugged = m_bUnplugged;
    return stats;
}

}  // namespace emu
