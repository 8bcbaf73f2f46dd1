/*
 * Answers a chip's usbfs ioctls for the umockdev handler of its device node. Each connected client
 * gets a CLIENT holding its waiting and completed URB records. Submissions become chip calls, and
 * read URBs wait in the chip until its sink moves them to the client's completed queue; reaps hand
 * them back in that order. Every entry from umockdev takes the chip's mutex first and advances the
 * chip to the current time. Clients that disconnect lose their URBs and interface claims.
 */
#include "tools/emu/CUsbfsDevice.h"

#include "tools/emu/ChipDescriptors.h"

#include <umockdev.h>

#include <sys/ioctl.h>

#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace emu {
namespace {

// Reported to libusb through USBDEVFS_GET_CAPABILITIES.
constexpr std::uint32_t kCapabilities = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                        USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
constexpr int kSetupBytes = 8;
constexpr long kSpeedFull = 2;
constexpr long kSpeedHigh = 3;

usbdevfs_urb& Urb(UMockdevIoctlData* pData)
{
    // Views the resolved data at the URB's address as the host's usbdevfs_urb struct.
    return *reinterpret_cast<usbdevfs_urb*>(pData->data);
}

}  // namespace

CUsbfsDevice::CUsbfsDevice(CEmuChip& chip, std::function<std::int64_t()> nowUs)
    : m_chip(chip), m_nowUs(std::move(nowUs)), m_pHandler(umockdev_ioctl_base_new())
{
    g_signal_connect(m_pHandler, "handle-ioctl", G_CALLBACK(&CUsbfsDevice::OnIoctl), this);
    g_signal_connect(m_pHandler, "client-connected", G_CALLBACK(&CUsbfsDevice::OnConnected), this);
    // Runs inside chip calls, under the chip mutex. It moves the record from waiting to completed
    // and adds its bytes to the backlog, whose maximum is tracked only while the box streams.
    m_chip.SetSink([this](INURB* pIn) {
        auto* pRec = static_cast<URBREC*>(pIn->pOwner);
        std::deque<URBREC*>& waiting = pRec->pClient->waiting;
        waiting.erase(std::remove(waiting.begin(), waiting.end(), pRec), waiting.end());
        pRec->pClient->completed.push_back(pRec);
        pRec->nBacklog = pIn->nActual;
        m_nBacklog += pRec->nBacklog;
        if (m_chip.IsStreaming())
            m_nBacklogMax = std::max(m_nBacklogMax, m_nBacklog);
    });
}

CUsbfsDevice::~CUsbfsDevice()
{
    // Signals are cut first so no ioctl reaches a half-destroyed object. HoldReaps takes the mutex
    // itself, so it runs before the lock below and answers any parked reap with EAGAIN.
    g_signal_handlers_disconnect_by_data(m_pHandler, this);
    HoldReaps(false);
    std::lock_guard lock(m_chip.Mutex());
    // Cleared so the chip can no longer call into this object.
    m_chip.SetSink(nullptr);
    for (auto& [pIoctl, client] : m_clients) {
        for (URBREC* pRec : client.waiting)
            Forget(pRec);
        for (URBREC* pRec : client.completed)
            Forget(pRec);
        g_signal_handlers_disconnect_by_data(pIoctl, this);
        g_object_unref(pIoctl);
    }
    m_clients.clear();
    g_object_unref(m_pHandler);
}

std::size_t CUsbfsDevice::Clients()
{
    std::lock_guard lock(m_chip.Mutex());
    return m_clients.size();
}

std::size_t CUsbfsDevice::UrbsOut()
{
    std::lock_guard lock(m_chip.Mutex());
    std::size_t n = 0;
    for (const auto& [pIoctl, client] : m_clients)
        n += client.waiting.size() + client.completed.size();
    return n;
}

void CUsbfsDevice::HoldReaps(bool bHold)
{
    std::lock_guard lock(m_chip.Mutex());
    // While held, every reap is parked unanswered; releasing answers each parked one with EAGAIN
    // so the client tries again.
    m_bHoldReaps = bHold;
    if (bHold)
        return;
    for (UMockdevIoctlClient* pIoctl : m_heldReaps) {
        umockdev_ioctl_client_complete(pIoctl, -1, EAGAIN);
        g_object_unref(pIoctl);
    }
    m_heldReaps.clear();
}

std::size_t CUsbfsDevice::HeldReaps()
{
    std::lock_guard lock(m_chip.Mutex());
    return m_heldReaps.size();
}

void CUsbfsDevice::OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient* pClient, void* pSelf)
{
    auto* self = static_cast<CUsbfsDevice*>(pSelf);
    std::lock_guard lock(self->m_chip.Mutex());
    // operator[] creates the entry. The reference and the signal are taken once per client, by
    // whichever of OnConnected and OnIoctl sees it first.
    CLIENT& client = self->m_clients[pClient];
    if (!client.pIoctl) {
        client.pIoctl = static_cast<UMockdevIoctlClient*>(g_object_ref(pClient));
        g_signal_connect(pClient, "notify::connected", G_CALLBACK(&CUsbfsDevice::OnConnectionChanged), self);
    }
}

void CUsbfsDevice::OnConnectionChanged(void* pObject, void*, void* pSelf)
{
    auto* pClient = static_cast<UMockdevIoctlClient*>(pObject);
    // Only the change to disconnected matters.
    if (!umockdev_ioctl_client_get_connected(pClient))
        static_cast<CUsbfsDevice*>(pSelf)->Vanished(pClient);
}

void CUsbfsDevice::Vanished(UMockdevIoctlClient* pClient)
{
    std::lock_guard lock(m_chip.Mutex());
    const auto it = m_clients.find(pClient);
    if (it == m_clients.end())
        return;
    CLIENT& client = it->second;
    // A process that ends or closes the node takes its URBs and its claims with it.
    for (URBREC* pRec : client.waiting) {
        // Taken back from the chip first, so the chip keeps no pointer into a freed record.
        m_chip.Discard(&pRec->in);
        Forget(pRec);
    }
    for (URBREC* pRec : client.completed)
        Forget(pRec);
    // This client's claims become free for others.
    for (CLIENT*& pOwner : m_pClaimedBy) {
        if (pOwner == &client)
            pOwner = nullptr;
    }
    g_signal_handlers_disconnect_by_data(pClient, this);
    m_clients.erase(it);
    g_object_unref(pClient);
}

int CUsbfsDevice::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* pClient, void* pSelf)
{
    auto* self = static_cast<CUsbfsDevice*>(pSelf);
    bool bCompleted = false;
    long nResult = 0;
    {
        std::lock_guard lock(self->m_chip.Mutex());
        CLIENT& client = self->m_clients[pClient];
        if (!client.pIoctl) {
            client.pIoctl = static_cast<UMockdevIoctlClient*>(g_object_ref(pClient));
            g_signal_connect(pClient, "notify::connected", G_CALLBACK(&CUsbfsDevice::OnConnectionChanged), self);
        }
        // Every ioctl advances the chip first, so a reap sees URBs that time alone has completed.
        self->m_chip.Advance(self->m_nowUs());
        nResult = self->Ioctl(client, umockdev_ioctl_client_get_request(pClient),
                              umockdev_ioctl_client_get_arg(pClient), bCompleted);
    }
    // Reaps that answered or parked the call set bCompleted, so the call is not answered twice. A
    // negative result becomes -1 with its errno.
    if (!bCompleted)
        umockdev_ioctl_client_complete(pClient, nResult < 0 ? -1 : nResult, nResult < 0 ? static_cast<int>(-nResult) : 0);
    return TRUE;
}

UMockdevIoctlData* CUsbfsDevice::Resolve(UMockdevIoctlData* pData, std::size_t nOffset, std::size_t nLength)
{
    GError* pError = nullptr;
    UMockdevIoctlData* pResolved = umockdev_ioctl_data_resolve(pData, nOffset, nLength, &pError);
    // Failure shows only as the null return, which callers turn into EFAULT.
    if (pError)
        g_error_free(pError);
    return pResolved;
}

long CUsbfsDevice::Ioctl(CLIENT& client, unsigned long nRequest, UMockdevIoctlData* pArg, bool& bCompleted)
{
    // Reaps come before the unplug check. After an unplug the client can still collect completed
    // URBs, and then gets ENODEV.
    if (nRequest == USBDEVFS_REAPURBNDELAY || nRequest == USBDEVFS_REAPURB)
        return Reap(client, pArg, bCompleted);
    // Gone from the bus: only what had completed can still be reaped.
    if (m_chip.IsUnplugged())
        return -ENODEV;
    switch (nRequest) {
    case USBDEVFS_SUBMITURB:
        return Submit(client, pArg);
    case USBDEVFS_DISCARDURB:
        return Discard(client, pArg);
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* pCaps = Resolve(pArg, 0, sizeof(std::uint32_t));
        if (!pCaps)
            return -EFAULT;
        std::memcpy(pCaps->data, &kCapabilities, sizeof kCapabilities);
        g_object_unref(pCaps);
        return 0;
    }
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM: {
        UMockdevIoctlData* pNumber = Resolve(pArg, 0, sizeof(unsigned));
        if (!pNumber)
            return -EFAULT;
        unsigned nInterface = 0;
        std::memcpy(&nInterface, pNumber->data, sizeof nInterface);
        g_object_unref(pNumber);
        // The chip has two interfaces, 0 and 1.
        if (nInterface > 1)
            return -EINVAL;
        // DISCONNECT_CLAIM acts as a plain claim.
        if (nRequest != USBDEVFS_RELEASEINTERFACE)
            return Claim(client, nInterface);
        // Only the holder may release.
        if (m_pClaimedBy[nInterface] != &client)
            return -EINVAL;
        m_pClaimedBy[nInterface] = nullptr;
        return 0;
    }
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
        return -ENODATA;  // no kernel driver holds the chip's interfaces
    case USBDEVFS_GET_SPEED:
        return m_chip.Spec().nClass == CHIPCLASS::HighSpeed ? kSpeedHigh : kSpeedFull;
    case USBDEVFS_RESET:
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
        return 0;
    default:
        return -ENOTTY;
    }
}

long CUsbfsDevice::Claim(CLIENT& client, unsigned nInterface)
{
    // One holder per interface, as the kernel keeps it.
    if (m_pClaimedBy[nInterface] && m_pClaimedBy[nInterface] != &client)
        return -EBUSY;
    m_pClaimedBy[nInterface] = &client;
    return 0;
}

long CUsbfsDevice::Submit(CLIENT& client, UMockdevIoctlData* pArg)
{
    UMockdevIoctlData* pUrb = Resolve(pArg, 0, sizeof(usbdevfs_urb));
    if (!pUrb)
        return -EFAULT;
    usbdevfs_urb& urb = Urb(pUrb);
    auto* pRec = new URBREC;
    pRec->pUrb = pUrb;
    pRec->pClient = &client;
    if (urb.buffer_length > 0) {
        // Resolved at the URB's buffer pointer, so the chip reads and writes the client's buffer
        // through it.
        pRec->pBuffer = Resolve(pUrb, offsetof(usbdevfs_urb, buffer), static_cast<std::size_t>(urb.buffer_length));
        if (!pRec->pBuffer) {
            Forget(pRec);
            return -EFAULT;
        }
    }
    std::uint8_t* pBytes = pRec->pBuffer ? pRec->pBuffer->data : nullptr;
    urb.status = 0;
    urb.actual_length = 0;
    const std::int64_t nNow = m_nowUs();
    long nResult = 0;
    if (urb.type == USBDEVFS_URB_TYPE_CONTROL) {
        // A control buffer starts with the 8-byte setup packet, and the data stage follows it.
        if (urb.buffer_length < kSetupBytes) {
            Forget(pRec);
            return -EINVAL;
        }
        const int n = m_chip.Control(pBytes, pBytes + kSetupBytes, urb.buffer_length - kSetupBytes, nNow);
        // Only ENODEV fails the submission. Other errors, such as a stall, go into the URB's
        // status, and the URB completes for reaping.
        if (n == -ENODEV)
            nResult = -ENODEV;
        urb.status = n < 0 ? n : 0;
        urb.actual_length = n < 0 ? 0 : n;
        if (nResult == 0)
            Finished(pRec);
    } else if (urb.type == USBDEVFS_URB_TYPE_BULK && !(urb.endpoint & 0x80)) {
        const int n = m_chip.BulkOut(urb.endpoint, pBytes, urb.buffer_length, nNow);
        // No such endpoint, or gone from the bus meanwhile: the submission itself fails.
        if (n == -ENOENT || n == -ENODEV)
            nResult = n;
        urb.status = n < 0 ? n : 0;
        urb.actual_length = n < 0 ? 0 : n;
        if (nResult == 0)
            Finished(pRec);
    } else if (urb.type == USBDEVFS_URB_TYPE_BULK) {
        // The record joins waiting before SubmitIn because the chip may complete it at once
        // through the sink, which takes it out of waiting.
        pRec->in.pData = pBytes;
        pRec->in.nLength = urb.buffer_length;
        pRec->in.bShortNotOk = (urb.flags & USBDEVFS_URB_SHORT_NOT_OK) != 0;
        pRec->in.pOwner = pRec;
        client.waiting.push_back(pRec);
        nResult = m_chip.SubmitIn(urb.endpoint, &pRec->in, nNow);
        // On failure the record leaves waiting again and is freed below.
        if (nResult < 0)
            client.waiting.erase(std::remove(client.waiting.begin(), client.waiting.end(), pRec), client.waiting.end());
    } else {
        nResult = -EINVAL;  // the chip has no interrupt or isochronous endpoints
    }
    if (nResult < 0)
        Forget(pRec);
    return nResult;
}

void CUsbfsDevice::Finished(URBREC* pRec)
{
    pRec->pClient->completed.push_back(pRec);
}

long CUsbfsDevice::Reap(CLIENT& client, UMockdevIoctlData* pArg, bool& bCompleted)
{
    // A parked reap stays unanswered. bCompleted stops OnIoctl from answering it, and
    // HoldReaps(false) answers it later.
    if (m_bHoldReaps) {
        m_heldReaps.push_back(static_cast<UMockdevIoctlClient*>(g_object_ref(client.pIoctl)));
        bCompleted = true;
        return 0;
    }
    // With nothing completed, both reap ioctls answer at once: EAGAIN, or ENODEV once unplugged.
    if (client.completed.empty())
        return m_chip.IsUnplugged() ? -ENODEV : -EAGAIN;
    UMockdevIoctlData* pTarget = Resolve(pArg, 0, sizeof(void*));
    if (!pTarget)
        return -EFAULT;
    URBREC* pRec = client.completed.front();
    client.completed.pop_front();
    usbdevfs_urb& urb = Urb(pRec->pUrb);
    // Only read URBs carry their result in the INURB; control and bulk-out URBs had theirs written
    // at submission.
    if (urb.type == USBDEVFS_URB_TYPE_BULK && (urb.endpoint & 0x80)) {
        urb.status = pRec->in.nStatus;
        urb.actual_length = pRec->in.nActual;
        m_nBacklog -= pRec->nBacklog;
    }
    // The host's pointer comes back aimed at its URB, which is written back with its buffer.
    umockdev_ioctl_data_set_ptr(pTarget, 0, pRec->pUrb);
    umockdev_ioctl_client_complete(client.pIoctl, 0, 0);
    bCompleted = true;
    g_object_unref(pTarget);
    Forget(pRec);
    return 0;
}

long CUsbfsDevice::Discard(CLIENT& client, UMockdevIoctlData* pArg)
{
    unsigned long nAddress = 0;
    // The argument holds the URB's address in the client, which is matched against client_addr.
    std::memcpy(&nAddress, pArg->data, sizeof nAddress);
    for (URBREC* pRec : client.waiting) {
        // A hung controller takes the request and never gives the URB back.
        if (pRec->pUrb->client_addr == nAddress && m_chip.IsHung())
            return 0;
        // If the chip no longer holds the URB, it has already completed; the search goes on and
        // ends in EINVAL.
        if (pRec->pUrb->client_addr == nAddress && m_chip.Discard(&pRec->in)) {
            // The discarded URB is reaped like any other, with status -ENOENT.
            pRec->in.nStatus = -ENOENT;
            client.waiting.erase(std::remove(client.waiting.begin(), client.waiting.end(), pRec), client.waiting.end());
            client.completed.push_back(pRec);
            return 0;
        }
    }
    return -EINVAL;
}

void CUsbfsDevice::Forget(URBREC* pRec)
{
    // Drops both references taken at submission, then the record itself.
    if (pRec->pBuffer)
        g_object_unref(pRec->pBuffer);
    if (pRec->pUrb)
        g_object_unref(pRec->pUrb);
    delete pRec;
}

}  // namespace emu
