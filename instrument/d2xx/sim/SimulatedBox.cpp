/*
 * Implements the driver calls of the simulated box over its firmware, handle table, EEPROM and
 * clock, with one mutex guarding the box's state. Command-channel writes feed bytes to the
 * firmware, and data-channel reads wait until the firmware's stream holds enough bytes, then take
 * them. A wait either advances a virtual clock or sleeps on m_cvChanged against the real clock.
 * Close, Write, SetRts and Reset notify m_cvChanged after releasing the lock, so blocked readers
 * re-check. The optional overrun loss is injected by splitting a read around a gap, and Reset
 * restores power-on state except the EEPROM.
 */
#include "instrument/d2xx/sim/SimulatedBox.h"

#include "platform/Clock.h"
#include "platform/Sleep.h"

#include <algorithm>

using namespace d2xx;

namespace sim {
namespace {

// Channel indices equal device indices on the box.
constexpr int kCommandChannel = 0;
constexpr int kDataChannel = 1;

}  // namespace

CSimulatedBox& Box()
{
    // The pointer is never deleted, so the destructor's hook removal does not run for this
    // instance.
    static CSimulatedBox* pBox = new CSimulatedBox;
    return *pBox;
}

// The firmware starts from default-constructed options until the first Reset.
CSimulatedBox::CSimulatedBox() { m_firmware.Reset(m_options); }

CSimulatedBox::~CSimulatedBox() { InstallSleepHook(false); }

bool CSimulatedBox::Reset(const std::string& strOptions, bool bVirtualClock, std::string& error)
{
    SIMOPTIONS options;
    // A parse failure returns before any state is touched.
    if (!ParseSimOptions(strOptions, options, error))
        return false;
    Reset(options, bVirtualClock);
    return true;
}

void CSimulatedBox::Reset(const SIMOPTIONS& options, bool bVirtualClock)
{
    // The `fast` option forces a virtual clock whatever the caller asks for.
    const bool bVirtual = bVirtualClock || options.bFast;
    {
        std::lock_guard lock(m_mutex);
        for (CHANNEL& channel : m_channels)
            channel = CHANNEL();
        m_handles.Reset();
        m_options = options;
        m_firmware.Reset(options);
        m_nAbandoned = 0;
        m_bLossDone = m_bLineOverrun = false;
        m_nLost = 0;
        m_clock.SetVirtual(bVirtual);
    }
    m_decoy.Reset();
    // Wakes readers blocked in WaitLocked so they re-check their handle after the reset.
    m_cvChanged.notify_all();
    // Runs after m_mutex is released; the hooks have their own mutex.
    InstallSleepHook(bVirtual);
}

void CSimulatedBox::InstallSleepHook(bool bVirtual)
{
    std::lock_guard lock(m_hookMutex);
    // Installs only once, so repeated virtual Resets keep the hooks saved from before the first
    // one.
    if (bVirtual && !m_bHookInstalled) {
        // Sleep milliseconds become microseconds on the virtual clock: Sleep(5) waits 5000.
        m_previousHook = platform::SetSleepHook([this](int nMs) { m_clock.Wait(static_cast<std::int64_t>(nMs) * 1000); });
        // Measurements of the box then run on its time too.
        m_previousClockHook = platform::SetClockHook([this] { return m_clock.Now(); });
        m_bHookInstalled = true;
    } else if (!bVirtual && m_bHookInstalled) {
        // The saved hooks are put back and then cleared, so a later install saves afresh.
        platform::SetSleepHook(std::move(m_previousHook));
        platform::SetClockHook(std::move(m_previousClockHook));
        m_previousHook = nullptr;
        m_previousClockHook = nullptr;
        m_bHookInstalled = false;
    }
}

SIMOPTIONS CSimulatedBox::Options() const
{
    std::lock_guard lock(m_mutex);
    return m_options;
}

std::vector<SIMBREACH> CSimulatedBox::Breaches() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.Breaches();
}

long long CSimulatedBox::BreachCount() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.BreachCount();
}

std::vector<std::uint8_t> CSimulatedBox::CommandBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.CommandBytes();
}

bool CSimulatedBox::IsRtsRaised() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.Stream().IsRts();
}

bool CSimulatedBox::IsStreaming() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.Stream().IsStreaming();
}

bool CSimulatedBox::IsBuzzerOn() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.IsBuzzerOn();
}

int CSimulatedBox::Mask() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.Mask();
}

long long CSimulatedBox::BlocksDelivered() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.Stream().BlocksDelivered();
}

long long CSimulatedBox::Captures() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.Captures();
}

long long CSimulatedBox::StreamsStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware.StreamsStarted();
}

long long CSimulatedBox::StreamsAbandoned() const
{
    std::lock_guard lock(m_mutex);
    return m_nAbandoned;
}

bool CSimulatedBox::IsChannelOpen(int nIndex) const
{
    std::lock_guard lock(m_mutex);
    return m_handles.IsOpen(nIndex);
}

std::uint32_t CSimulatedBox::BaudRate(int nIndex) const
{
    std::lock_guard lock(m_mutex);
    // An out-of-range index gives 0 rather than reading past m_channels.
    return nIndex >= 0 && nIndex < kChannels ? m_channels[nIndex].nBaud : 0;
}

std::uint32_t CSimulatedBox::ReadTimeoutMs(int nIndex) const
{
    std::lock_guard lock(m_mutex);
    return nIndex >= 0 && nIndex < kChannels ? m_channels[nIndex].nReadTimeoutMs : 0;
}

FT_STATUS CSimulatedBox::DeviceCount(std::uint32_t* pCount)
{
    std::lock_guard lock(m_mutex);
    if (pCount)
        *pCount = m_options.bAbsent ? 0 : kChannels;
    return FT_OK;
}

FT_STATUS CSimulatedBox::DeviceInfo(std::uint32_t nIndex, std::uint32_t* pFlags, std::uint32_t* pType, std::uint32_t* pId,
                                    std::uint32_t* pLocId, void* pSerial, void* pDescription, FT_HANDLE* pHandle)
{
    std::lock_guard lock(m_mutex);
    if (m_options.bAbsent || nIndex >= kChannels)
        return FT_DEVICE_NOT_FOUND;
    if (pFlags)
        *pFlags = FT_FLAGS_HISPEED | (m_handles.IsOpen(static_cast<int>(nIndex)) ? FT_FLAGS_OPENED : 0);
    if (pType)
        *pType = 0;
    if (pId)
        *pId = 0;
    // Location ids are 0x11 for the command channel and 0x12 for the data channel.
    if (pLocId)
        *pLocId = 0x11 + nIndex;
    CopyText(m_eeprom.SerialOf(static_cast<int>(nIndex)), pSerial, kSerialBytes);
    CopyText(m_eeprom.DescriptionOf(static_cast<int>(nIndex)), pDescription, kDescriptionBytes);
    if (pHandle)
        *pHandle = m_handles.HandleOf(static_cast<int>(nIndex));
    return FT_OK;
}

FT_STATUS CSimulatedBox::Open(int nIndex, FT_HANDLE* pHandle)
{
    std::lock_guard lock(m_mutex);
    return OpenLocked(nIndex, pHandle);
}

FT_STATUS CSimulatedBox::OpenEx(const void* pArg, std::uint32_t nFlags, FT_HANDLE* pHandle)
{
    std::lock_guard lock(m_mutex);
    // A null argument or an absent box is "not found" whatever the flags are.
    if (!pArg || m_options.bAbsent)
        return FT_DEVICE_NOT_FOUND;
    const char* pszWanted = static_cast<const char*>(pArg);
    for (int i = 0; i < kChannels; ++i) {
        // The first channel whose serial or description matches is opened.
        if ((nFlags == FT_OPEN_BY_SERIAL_NUMBER && m_eeprom.SerialOf(i) == pszWanted) ||
            (nFlags == FT_OPEN_BY_DESCRIPTION && m_eeprom.DescriptionOf(i) == pszWanted))
            return OpenLocked(i, pHandle);
    }
    // Flags other than serial or description give FT_INVALID_PARAMETER, but only after the loop
    // has found no match.
    return nFlags == FT_OPEN_BY_SERIAL_NUMBER || nFlags == FT_OPEN_BY_DESCRIPTION ? FT_DEVICE_NOT_FOUND
                                                                                  : FT_INVALID_PARAMETER;
}

FT_STATUS CSimulatedBox::OpenLocked(int nIndex, FT_HANDLE* pHandle)
{
    if (m_options.bAbsent)
        return FT_DEVICE_NOT_FOUND;
    // On failure the channel's settings are left as they were.
    if (const FT_STATUS status = m_handles.Open(nIndex, pHandle); status != FT_OK)
        return status;
    // Each open starts from default baud and timeout.
    m_channels[nIndex] = CHANNEL();
    // Opening leaves the line alone; a box still streaming from an earlier session goes on.
    if (nIndex == kDataChannel && !m_firmware.Stream().IsStreaming())
        m_firmware.Stream().SetRts(false, m_clock.Now());
    return FT_OK;
}

FT_STATUS CSimulatedBox::Close(FT_HANDLE h)
{
    {
        std::lock_guard lock(m_mutex);
        const int nIndex = ChannelOf(h);
        if (nIndex < 0)
            return FT_INVALID_HANDLE;
        m_handles.Close(nIndex);
        if (nIndex == kDataChannel) {
            CSimStream& stream = m_firmware.Stream();
            // Lowering RTS rebases the stream, so nothing more is produced for a closed channel.
            stream.SetRts(false, m_clock.Now());
            // A run that ended on an error sends no ESC; the box gives up once nobody
            // listens, so the next exchange finds it ready.
            if (stream.IsStreaming()) {
                stream.Abandon();
                ++m_nAbandoned;
            }
        }
    }
    // Wakes readers waiting on this handle; WaitLocked then finds it dead and they fail with
    // FT_INVALID_HANDLE.
    m_cvChanged.notify_all();
    return FT_OK;
}

FT_STATUS CSimulatedBox::SetBaudRate(FT_HANDLE h, std::uint32_t nBaud)
{
    std::lock_guard lock(m_mutex);
    const int nIndex = ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    // Zero is rejected; any other value is stored unchecked.
    if (nBaud == 0)
        return FT_INVALID_BAUD_RATE;
    m_channels[nIndex].nBaud = nBaud;
    return FT_OK;
}

FT_STATUS CSimulatedBox::SetTimeouts(FT_HANDLE h, std::uint32_t nReadMs, std::uint32_t nWriteMs)
{
    (void)nWriteMs;  // writes never block here
    std::lock_guard lock(m_mutex);
    const int nIndex = ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    m_channels[nIndex].nReadTimeoutMs = nReadMs;
    return FT_OK;
}

FT_STATUS CSimulatedBox::Accept(FT_HANDLE h)
{
    std::lock_guard lock(m_mutex);
    return IsLive(h) ? FT_OK : FT_INVALID_HANDLE;
}

bool CSimulatedBox::WaitLocked(std::unique_lock<std::mutex>& lock, FT_HANDLE h, std::int64_t nUntil)
{
    // A virtual clock jumps straight to nUntil. The real clock waits on m_cvChanged, which may
    // wake early on a notify, so callers loop.
    if (m_clock.IsVirtual())
        m_clock.AdvanceTo(nUntil);
    else
        m_cvChanged.wait_until(lock, m_clock.ToSteady(nUntil));
    // The lock was released during the wait, so the handle may have been closed.
    return IsLive(h);
}

long CSimulatedBox::TakeLocked(std::unique_lock<std::mutex>& lock, FT_HANDLE h, std::uint8_t* pDest, std::uint32_t nCount,
                               std::int64_t nDeadline)
{
    CSimStream& stream = m_firmware.Stream();
    while (true) {
        const std::int64_t nNow = m_clock.Now();
        // Stops once enough bytes are there or the deadline has passed, even if fewer are there.
        if (stream.Available(nNow) >= nCount || nNow >= nDeadline)
            break;
        const std::int64_t nReady = stream.TimeFor(nCount);
        // Wakes at the ready time, not before now, or at the deadline when the bytes will never
        // come or come too late. With now 1000, ready 5000 and deadline 2001000, it waits until
        // 5000.
        const std::int64_t nUntil = nReady < 0 || nReady > nDeadline ? nDeadline : std::max(nReady, nNow);
        if (!WaitLocked(lock, h, nUntil))
            return -1;
    }
    // After a timeout this takes fewer than nCount, possibly 0.
    const auto nTaken = static_cast<std::uint32_t>(std::min<std::size_t>(nCount, stream.Available(m_clock.Now())));
    stream.Take(pDest, nTaken);
    return nTaken;
}

long long CSimulatedBox::BytesBeforeLossLocked() const
{
    const CSimStream& stream = m_firmware.Stream();
    // No loss lies ahead without the option, after the loss has happened once (only Reset clears
    // m_bLossDone), or without a stream.
    if (m_options.nOverrunBlocks < 0 || m_bLossDone || !stream.IsStreaming())
        return -1;
    // Mid-block, so the block that holds the gap is neither whole nor aligned.
    const long long nAt = m_options.nOverrunBlocks * stream.BlockBytes() + stream.BlockBytes() / 2;
    // Queued bytes go out first, so they come before the gap: 20 queued and offset 1000 give 20 +
    // 2500 = 2520. Once the offset has passed the gap point, only the queue counts.
    return static_cast<long long>(stream.Queued()) + std::max(0LL, nAt - stream.StreamOffset());
}

FT_STATUS CSimulatedBox::Read(FT_HANDLE h, void* pBuffer, std::uint32_t nCount, std::uint32_t* pReturned)
{
    if (pReturned)
        *pReturned = 0;
    std::unique_lock lock(m_mutex);
    const int nIndex = ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    if (nCount > 0 && !pBuffer)
        return FT_INVALID_PARAMETER;
    // A read timeout of 0 means "what is there now" rather than an endless wait.
    const std::int64_t nDeadline = m_clock.Now() + static_cast<std::int64_t>(m_channels[nIndex].nReadTimeoutMs) * 1000;
    if (nIndex == kCommandChannel) {
        // Reading the command channel is recorded as a breach, then the whole timeout is waited
        // out and 0 bytes are returned.
        m_firmware.RecordBreach(BREACHKIND::CommandChannelRead, -1);
        while (m_clock.Now() < nDeadline) {
            if (!WaitLocked(lock, h, nDeadline))
                return FT_INVALID_HANDLE;
        }
        return FT_OK;
    }

    auto* pDest = static_cast<std::uint8_t*>(pBuffer);
    std::uint32_t nGot = 0;
    bool bMore = true;
    const long long nBeforeLoss = BytesBeforeLossLocked();
    // The gap is injected only when at least one byte after it would fall in this read: with 2520
    // bytes before the loss, a read of 2520 passes it by and a read of 2521 injects it.
    if (nBeforeLoss >= 0 && nBeforeLoss < nCount) {
        // As the vendor's driver does: the bytes on both sides of the gap are delivered as
        // one stream, and the line status tells of the loss from then on.
        const long nFirst = TakeLocked(lock, h, pDest, static_cast<std::uint32_t>(nBeforeLoss), nDeadline);
        if (nFirst < 0)
            return FT_INVALID_HANDLE;
        nGot = static_cast<std::uint32_t>(nFirst);
        // If the first part came up short on the deadline, the read ends there and the loss waits
        // for a later read.
        bMore = nGot == nBeforeLoss;
        if (bMore) {
            std::uint8_t lost[kOverrunBytes];
            // The lost bytes are taken into a scratch buffer and thrown away. m_nLost counts only
            // what was actually taken, but the loss counts as done either way.
            const long nLost = TakeLocked(lock, h, lost, kOverrunBytes, nDeadline);
            if (nLost < 0)
                return FT_INVALID_HANDLE;
            m_nLost += static_cast<std::uint64_t>(nLost);
            m_bLossDone = m_bLineOverrun = true;
        }
    }
    // Bytes after the gap share the same deadline as the first part.
    if (bMore && nGot < nCount) {
        const long nRest = TakeLocked(lock, h, pDest + nGot, nCount - nGot, nDeadline);
        if (nRest < 0)
            return FT_INVALID_HANDLE;
        nGot += static_cast<std::uint32_t>(nRest);
    }
    if (pReturned)
        *pReturned = nGot;
    return FT_OK;
}

FT_STATUS CSimulatedBox::Write(FT_HANDLE h, const void* pBuffer, std::uint32_t nCount, std::uint32_t* pWritten)
{
    if (pWritten)
        *pWritten = 0;
    {
        std::lock_guard lock(m_mutex);
        const int nIndex = ChannelOf(h);
        if (nIndex < 0)
            return FT_INVALID_HANDLE;
        if (nCount > 0 && !pBuffer)
            return FT_INVALID_PARAMETER;
        const auto* pBytes = static_cast<const std::uint8_t*>(pBuffer);
        if (nIndex == kDataChannel) {
            // Data-channel bytes are not processed: each is recorded as a breach, yet all of them
            // are reported written.
            for (std::uint32_t i = 0; i < nCount; ++i)
                m_firmware.RecordBreach(BREACHKIND::DataChannelWrite, pBytes[i]);
        } else {
            const std::int64_t nNow = m_clock.Now();
            // Every byte of one write gets the same timestamp.
            for (std::uint32_t i = 0; i < nCount; ++i)
                m_firmware.OnCommandByte(pBytes[i], nNow);
        }
        if (pWritten)
            *pWritten = nCount;
    }
    // A command may have started a stream, so waiting readers recompute their wake time.
    m_cvChanged.notify_all();
    return FT_OK;
}

FT_STATUS CSimulatedBox::QueueStatus(FT_HANDLE h, std::uint32_t* pBytes)
{
    std::lock_guard lock(m_mutex);
    const int nIndex = ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    if (pBytes) {
        // The command channel always reports 0 bytes, and the count is clamped to 32 bits.
        const std::size_t n = nIndex == kDataChannel ? m_firmware.Stream().Available(m_clock.Now()) : 0;
        *pBytes = static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
    }
    return FT_OK;
}

FT_STATUS CSimulatedBox::Purge(FT_HANDLE h, std::uint32_t nMask)
{
    std::lock_guard lock(m_mutex);
    const int nIndex = ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    // Writes reach the box at once, so only the receive side holds anything.
    if (nIndex == kDataChannel && (nMask & FT_PURGE_RX)) {
        m_firmware.Stream().Purge(m_clock.Now());
        m_bLineOverrun = false;
        m_nLost = 0;
    }
    return FT_OK;
}

FT_STATUS CSimulatedBox::SetRts(FT_HANDLE h, bool bOn)
{
    {
        std::lock_guard lock(m_mutex);
        const int nIndex = ChannelOf(h);
        if (nIndex < 0)
            return FT_INVALID_HANDLE;
        // RTS on the command channel is accepted but has no effect.
        if (nIndex == kDataChannel)
            m_firmware.Stream().SetRts(bOn, m_clock.Now());
    }
    m_cvChanged.notify_all();
    return FT_OK;
}

FT_STATUS CSimulatedBox::EeRead(FT_HANDLE h, FT_PROGRAM_DATA* pData)
{
    std::lock_guard lock(m_mutex);
    return IsLive(h) ? m_eeprom.Read(pData) : FT_INVALID_HANDLE;
}

FT_STATUS CSimulatedBox::EeProgram(FT_HANDLE h, const FT_PROGRAM_DATA* pData)
{
    std::lock_guard lock(m_mutex);
    return IsLive(h) ? m_eeprom.Program(pData) : FT_INVALID_HANDLE;
}

FT_STATUS CSimulatedBox::UserAreaSize(FT_HANDLE h, std::uint32_t* pSize)
{
    std::lock_guard lock(m_mutex);
    if (!IsLive(h))
        return FT_INVALID_HANDLE;
    // The size is fixed and is reported even when pSize is null.
    if (pSize)
        *pSize = CSimEeprom::kUserAreaBytes;
    return FT_OK;
}

FT_STATUS CSimulatedBox::UserAreaRead(FT_HANDLE h, std::uint8_t* pData, std::uint32_t nLength, std::uint32_t* pRead)
{
    std::lock_guard lock(m_mutex);
    return IsLive(h) ? m_eeprom.ReadUserArea(pData, nLength, pRead) : FT_INVALID_HANDLE;
}

FT_STATUS CSimulatedBox::UserAreaWrite(FT_HANDLE h, const std::uint8_t* pData, std::uint32_t nLength)
{
    std::lock_guard lock(m_mutex);
    return IsLive(h) ? m_eeprom.WriteUserArea(pData, nLength) : FT_INVALID_HANDLE;
}

FT_STATUS CSimulatedBox::ModemStatus(FT_HANDLE h, std::uint32_t* pStatus)
{
    std::lock_guard lock(m_mutex);
    const int nIndex = ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    if (!pStatus)
        return FT_INVALID_PARAMETER;
    // The box holds CTS and DSR up while it is there.
    *pStatus = FT_MODEM_CTS | FT_MODEM_DSR | (nIndex == kDataChannel && m_bLineOverrun ? FT_LINE_OVERRUN : 0);
    return FT_OK;
}

FT_STATUS CSimulatedBox::LostBytes(FT_HANDLE h, std::uint64_t* pBytes)
{
    std::lock_guard lock(m_mutex);
    const int nIndex = ChannelOf(h);
    if (nIndex < 0)
        return FT_INVALID_HANDLE;
    if (!pBytes)
        return FT_INVALID_PARAMETER;
    *pBytes = nIndex == kDataChannel ? m_nLost : 0;
    return FT_OK;
}

}  // namespace sim
