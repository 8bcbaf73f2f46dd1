// The receiving side of a libftdi1 channel: bulk IN transfers kept waiting at the chip on
// libftdi's device handle, their status bytes examined and stripped into the ring, and the
// reads, purges and line status that depend on them.
#include "instrument/d2xx/LibftdiChannel.h"

#if VADEL_HAVE_LIBFTDI
#include "instrument/d2xx/FtdiPackets.h"

#include <ftdi.h>
#include <libusb.h>

#include <chrono>
#include <cstdlib>

namespace d2xx {
namespace {

using std::chrono::steady_clock;

constexpr int kIdleRestMicroseconds = 1000;
constexpr int kPassMicroseconds = 100000;
// Transfers cancelled at a stop come straight back from a sound driver; those that have not
// after this long, over this many rounds, never will and are given up.
constexpr auto kGiveUpAfter = std::chrono::seconds(2);
constexpr int kGiveUpRounds = 20;
// A receiving side that has made no round for this long, over this many looks, is stuck in a
// driver call that does not return.
constexpr auto kStuckAfter = std::chrono::seconds(3);
constexpr int kStuckLooks = 20;
constexpr auto kStuckLook = std::chrono::milliseconds(100);

FT_STATUS UsbStatus(int rc)
{
    return rc >= 0 ? FT_OK : FT_IO_ERROR;
}

// Whether a count has stood still long enough. Both the time and the number of looks must
// pass, so that a process stopped and continued (SIGSTOP) is not taken for a stuck one: its
// first look after the stop sees a long time but is only one look.
class CStandstill {
public:
    CStandstill(long long nCount, steady_clock::duration limit, int nLooks)
        : m_nCount(nCount), m_limit(limit), m_nLooks(nLooks), m_since(steady_clock::now())
    {
    }
    bool Reached(long long nCount)
    {
        const auto now = steady_clock::now();
        if (nCount != m_nCount) {
            m_nCount = nCount;
            m_since = now;
            m_nLooked = 0;
            return false;
        }
        return ++m_nLooked >= m_nLooks && now - m_since >= m_limit;
    }

private:
    long long m_nCount;
    const steady_clock::duration m_limit;
    const int m_nLooks;
    steady_clock::time_point m_since;
    int m_nLooked = 0;
};

}  // namespace

FT_STATUS CLibftdiChannel::StartReceiving()
{
    if (m_bReceiving)
        return FT_OK;
    if (m_ring.Faulted())
        return FT_IO_ERROR;
    m_bStopping = false;
    {
        std::lock_guard lock(m_doneMutex);
        m_bEventsDone = false;
    }
    for (int i = 0; i < kInitialTransfers; ++i) {
        if (!SubmitOne())
            break;
    }
    if (m_nInFlight.load() == 0) {
        StopReceiving();
        m_ring.SetFault();
        return FT_IO_ERROR;
    }
    m_bReceiving = true;
    m_events = std::thread([this] { EventLoop(); });
    return FT_OK;
}

bool CLibftdiChannel::SubmitOne()
{
    libusb_transfer* pTransfer = libusb_alloc_transfer(0);
    if (!pTransfer)
        return false;
    auto* pBuffer = static_cast<unsigned char*>(std::malloc(kTransferBytes));
    if (!pBuffer) {
        libusb_free_transfer(pTransfer);
        return false;
    }
    // libftdi names its endpoints from the chip's side: out_ep is the one the host reads.
    libusb_fill_bulk_transfer(pTransfer, m_pContext->usb_dev, static_cast<unsigned char>(m_pContext->out_ep), pBuffer,
                              kTransferBytes, &CLibftdiChannel::OnTransfer, this, 0);
    pTransfer->flags = LIBUSB_TRANSFER_FREE_BUFFER;
    std::lock_guard lock(m_transfersMutex);
    ++m_nInFlight;
    if (m_bStopping.load() || libusb_submit_transfer(pTransfer) != 0) {
        --m_nInFlight;
        libusb_free_transfer(pTransfer);
        return false;
    }
    m_transfers.push_back(pTransfer);
    ++m_nAllocated;
    return true;
}

void CLibftdiChannel::StopReceiving()
{
    // Should the thread ever come back from the driver, it takes its transfers back and ends.
    m_bStopping = true;
    if (m_events.joinable() && !m_bStuck.load() && !WaitForEvents())
        GiveUpOnEvents();
    // A stuck receiving side keeps the channel's USB context: nothing touches it again.
    if (m_bStuck.load()) {
        if (m_events.joinable())
            m_events.detach();
        m_bReceiving = false;
        return;
    }
    if (m_events.joinable()) {
        m_events.join();
    } else if (m_nInFlight.load() > 0) {
        Drain();
    }
    m_bReceiving = false;
    // Transfers the driver never gave back may be freed only once the handle is closed, which
    // makes libusb forget them; until then this channel receives nothing more.
    if (m_nInFlight.load() > 0) {
        m_ring.SetFault();
        return;
    }
    FreeTransfers();
}

void CLibftdiChannel::FreeTransfers()
{
    for (libusb_transfer* pTransfer : m_transfers)
        libusb_free_transfer(pTransfer);
    m_transfers.clear();
    m_nAllocated = 0;
}

bool CLibftdiChannel::WaitForEvents()
{
    CStandstill standstill(Progress(), kStuckAfter, kStuckLooks);
    std::unique_lock lock(m_doneMutex);
    while (!m_cvDone.wait_for(lock, kStuckLook, [this] { return m_bEventsDone; })) {
        if (standstill.Reached(Progress()))
            return false;
    }
    return true;
}

void CLibftdiChannel::GiveUpOnEvents()
{
    m_bStuck = true;
    m_ring.SetFault();
}

// The receive thread: it owns the transfers from the first read until it is asked to stop,
// then takes them back itself.
void CLibftdiChannel::EventLoop()
{
    while (!m_bStopping.load())
        Pass();
    Drain();
    {
        std::lock_guard lock(m_doneMutex);
        m_bEventsDone = true;
    }
    m_cvDone.notify_all();
}

void CLibftdiChannel::Pass()
{
    const long long nBefore = m_nCallbacks.load();
    timeval tv{0, kPassMicroseconds};
    libusb_handle_events_timeout_completed(m_pContext->usb_ctx, &tv, nullptr);
    ++m_nPasses;
    // A device node that always reads as ready (an emulated one) would make this spin, and
    // each empty round costs the device a request: rest a little after one.
    if (m_nCallbacks.load() == nBefore)
        std::this_thread::sleep_for(std::chrono::microseconds(kIdleRestMicroseconds));
}

bool CLibftdiChannel::Drain()
{
    {
        std::lock_guard lock(m_transfersMutex);
        for (libusb_transfer* pTransfer : m_transfers)
            libusb_cancel_transfer(pTransfer);
    }
    CStandstill standstill(m_nCallbacks.load(), kGiveUpAfter, kGiveUpRounds);
    while (m_nInFlight.load() > 0) {
        Pass();
        if (standstill.Reached(m_nCallbacks.load()))
            return false;
    }
    return true;
}

void CLibftdiChannel::Retire(bool bBroken)
{
    if (bBroken)
        m_bBroken = true;
    if (m_nInFlight.fetch_sub(1) == 1 && m_bBroken.load())
        m_ring.SetFault();
}

void CLibftdiChannel::OnTransfer(libusb_transfer* pTransfer)
{
    static_cast<CLibftdiChannel*>(pTransfer->user_data)->Received(pTransfer);
}

void CLibftdiChannel::Received(libusb_transfer* pTransfer)
{
    ++m_nCallbacks;
    bool bPayload = false;
    // Whatever arrived counts, also in a transfer that ended on an error: an unplug keeps
    // every byte that reached us. Only a purge or a close (stopping) discards.
    if (pTransfer->actual_length > 0 && !m_bStopping.load()) {
        const int nPacket = m_pContext->max_packet_size > 2 ? m_pContext->max_packet_size : 64;
        const PACKETSCAN scan = StripStatusBytes(pTransfer->buffer, static_cast<std::size_t>(pTransfer->actual_length),
                                                 static_cast<std::size_t>(nPacket), pTransfer->buffer);
        m_nLastStatus.store(static_cast<std::uint32_t>(scan.byModem) | static_cast<std::uint32_t>(scan.byLine) << 8);
        if (scan.nLossAt >= 0) {
            // What follows the chip's loss would shift every later word: it is kept out.
            m_ring.Write(pTransfer->buffer, static_cast<std::size_t>(scan.nLossAt));
            m_ring.MarkChipLoss();
            m_ring.Write(pTransfer->buffer + scan.nLossAt, scan.nPayload - static_cast<std::size_t>(scan.nLossAt));
        } else {
            m_ring.Write(pTransfer->buffer, scan.nPayload);
        }
        bPayload = scan.nPayload > 0;
    }
    if (pTransfer->status != LIBUSB_TRANSFER_COMPLETED && pTransfer->status != LIBUSB_TRANSFER_TIMED_OUT) {
        // Unplugged or broken: the transfers still out hold what arrived before; pending reads
        // end once the last of them is back, not at their timeout.
        Retire(pTransfer->status != LIBUSB_TRANSFER_CANCELLED);
        return;
    }
    {
        std::lock_guard lock(m_transfersMutex);
        if (m_bStopping.load() || libusb_submit_transfer(pTransfer) != 0) {
            Retire(!m_bStopping.load());
            return;
        }
    }
    // The stream is flowing: let more transfers wait, up to the limit.
    for (int i = 0; bPayload && i < kGrowth && m_nAllocated.load() < kMaxTransfers; ++i)
        SubmitOne();
}

FT_STATUS CLibftdiChannel::Purge(std::uint32_t nMask)
{
    if (nMask & ~(FT_PURGE_RX | FT_PURGE_TX))
        return FT_INVALID_PARAMETER;
    int rc = 0;
    if (nMask & FT_PURGE_RX) {
        // Transfers already back from the chip may hold bytes from before the purge: all of
        // them are called back first; receiving starts again with the next read.
        std::lock_guard streamLock(m_streamMutex);
        StopReceiving();
        if (m_bStuck.load())
            return FT_IO_ERROR;
        std::lock_guard lock(m_controlMutex);
        rc = ftdi_tciflush(m_pContext);
        m_ring.Clear();
        m_bLossReported = false;
        m_nLastStatus = 0;
    }
    if ((nMask & FT_PURGE_TX) && rc >= 0) {
        std::lock_guard lock(m_controlMutex);
        rc = ftdi_tcoflush(m_pContext);
    }
    return UsbStatus(rc);
}

FT_STATUS CLibftdiChannel::Read(void* pBuffer, std::uint32_t nCount, std::uint32_t* pReturned)
{
    if (pReturned)
        *pReturned = 0;
    if (!pBuffer && nCount > 0)
        return FT_INVALID_PARAMETER;
    {
        std::lock_guard lock(m_streamMutex);
        StartReceiving();  // a failure shows as a faulted ring below
    }
    auto* pDest = static_cast<std::uint8_t*>(pBuffer);
    std::size_t nGot = m_ring.Read(pDest, nCount, std::chrono::milliseconds(m_nReadTimeoutMs.load()));
    // Out of time: only once the receiving side has had a full round since. A process that was
    // stopped and goes on finds its read's time spent, with the chip's transfers waiting to
    // be collected; they are data, not a silent chip.
    const long long nPassAtTimeout = m_nPasses.load();
    CStandstill standstill(Progress(), kStuckAfter, kStuckLooks);
    while (nGot < nCount && !m_ring.Overflowed() && !m_ring.Faulted() && m_events.joinable() &&
           m_nPasses.load() < nPassAtTimeout + 2) {
        if (standstill.Reached(Progress())) {
            GiveUpOnEvents();
            break;
        }
        nGot += m_ring.Read(pDest + nGot, nCount - nGot, std::chrono::milliseconds(1));
    }
    if (pReturned)
        *pReturned = static_cast<std::uint32_t>(nGot);
    if (nGot == nCount)
        return FT_OK;
    // The end of the usable stream, or a vanished chip, is an error; a timeout shows in the count.
    if (m_ring.Overflowed()) {
        m_bLossReported = true;
        return FT_IO_ERROR;
    }
    if (m_ring.Faulted())
        return FT_IO_ERROR;
    return FT_OK;
}

FT_STATUS CLibftdiChannel::QueueStatus(std::uint32_t* pRxBytes)
{
    if (!pRxBytes)
        return FT_INVALID_PARAMETER;
    {
        std::lock_guard lock(m_streamMutex);
        StartReceiving();
    }
    *pRxBytes = static_cast<std::uint32_t>(m_ring.Available());
    return (*pRxBytes == 0 && m_ring.Faulted()) ? FT_IO_ERROR : FT_OK;
}

FT_STATUS CLibftdiChannel::ModemStatus(std::uint32_t* pStatus)
{
    if (!pStatus)
        return FT_INVALID_PARAMETER;
    bool bReceiving = false;
    {
        std::lock_guard lock(m_streamMutex);
        bReceiving = m_bReceiving;
    }
    std::uint32_t nStatus = 0;
    if (bReceiving) {
        // The chip's overrun bit stands for the end of the usable stream, reported once a
        // read has reached it: the bytes before it are still good.
        nStatus = m_nLastStatus.load() & 0xFFFF & ~FT_LINE_OVERRUN;
    } else {
        std::lock_guard lock(m_controlMutex);
        unsigned short nPolled = 0;
        if (ftdi_poll_modem_status(m_pContext, &nPolled) < 0)
            return FT_IO_ERROR;
        nStatus = nPolled;
    }
    if (m_bLossReported.load())
        nStatus |= m_ring.Loss() == CByteRing::LOSS::Chip ? FT_LINE_OVERRUN : FT_HOST_OVERFLOW;
    *pStatus = nStatus;
    return FT_OK;
}

FT_STATUS CLibftdiChannel::LostBytes(std::uint64_t* pBytes)
{
    if (!pBytes)
        return FT_INVALID_PARAMETER;
    *pBytes = m_ring.DroppedBytes();
    return FT_OK;
}

}  // namespace d2xx

#endif
