#pragma once
// An emulated chip's device node as usbfs: the ioctls libusb sends (URBs submitted, reaped
// and discarded; interfaces claimed and released; capabilities) answered from the chip model.
// Each open of the node is a client with its own URBs. umockdev calls in on its own thread.
#include "tools/emu/CEmuChip.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace emu {

class CUsbfsDevice {
public:
    // nowUs: the emulator's steady clock in microseconds.
    CUsbfsDevice(CEmuChip& chip, std::function<std::int64_t()> nowUs);
    ~CUsbfsDevice();
    CUsbfsDevice(const CUsbfsDevice&) = delete;
    CUsbfsDevice& operator=(const CUsbfsDevice&) = delete;

    UMockdevIoctlBase* Handler() const { return m_pHandler; }
    // Opens of the node not yet closed.
    std::size_t Clients();
    // URBs submitted and not yet reaped, of every client.
    std::size_t UrbsOut();
    // While held, reaps get no answer: the caller stays in a driver call that does not return.
    // Letting go answers them (EAGAIN). For tests.
    void HoldReaps(bool bHold);
    std::size_t HeldReaps();
    // The most bytes that ever waited in completed read URBs for the host to reap them while
    // the box streamed: how far the host's side (or the emulation itself) fell behind the
    // chip. Under the chip's mutex.
    long long BacklogMax() const { return m_nBacklogMax; }

private:
    struct CLIENT;
    struct URBREC {
        INURB in;
        UMockdevIoctlData* pUrb = nullptr;     // the host's usbdevfs_urb, resolved
        UMockdevIoctlData* pBuffer = nullptr;  // its buffer, resolved
        CLIENT* pClient = nullptr;
        int nBacklog = 0;  // its bytes in the backlog, from completion to reap
    };
    struct CLIENT {
        UMockdevIoctlClient* pIoctl = nullptr;
        std::deque<URBREC*> completed;
        std::deque<URBREC*> waiting;  // read URBs at the chip
    };

    static int OnIoctl(UMockdevIoctlBase* pBase, UMockdevIoctlClient* pClient, void* pSelf);
    static void OnConnected(UMockdevIoctlBase* pBase, UMockdevIoctlClient* pClient, void* pSelf);
    static void OnConnectionChanged(void* pObject, void* pSpec, void* pSelf);

    // The ioctl's result: >= 0, or -errno.
    long Ioctl(CLIENT& client, unsigned long nRequest, UMockdevIoctlData* pArg, bool& bCompleted);
    long Submit(CLIENT& client, UMockdevIoctlData* pArg);
    long Reap(CLIENT& client, UMockdevIoctlData* pArg, bool& bCompleted);
    long Discard(CLIENT& client, UMockdevIoctlData* pArg);
    long Claim(CLIENT& client, unsigned nInterface);
    void Finished(URBREC* pRec);
    void Forget(URBREC* pRec);
    void Vanished(UMockdevIoctlClient* pClient);
    static UMockdevIoctlData* Resolve(UMockdevIoctlData* pData, std::size_t nOffset, std::size_t nLength);

    CEmuChip& m_chip;
    std::function<std::int64_t()> m_nowUs;
    UMockdevIoctlBase* m_pHandler;
    std::map<UMockdevIoctlClient*, CLIENT> m_clients;
    CLIENT* m_pClaimedBy[2] = {nullptr, nullptr};
    bool m_bHoldReaps = false;
    long long m_nBacklog = 0;
    long long m_nBacklogMax = 0;
    std::vector<UMockdevIoctlClient*> m_heldReaps;
};

}  // namespace emu
