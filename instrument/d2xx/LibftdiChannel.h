#pragma once
// One opened interface of a dual-channel chip on libftdi1: its own context, configured after
// opening. The receive side starts with the first read: many bulk IN transfers kept in flight
// on libftdi's device handle, their status bytes examined and stripped into a ring. A channel
// that is never read (the command channel) never polls the chip. Stopping never waits for
// ever on a driver that stops answering (see StopReceiving).
#include "instrument/d2xx/D2xxApi.h"
#include "instrument/d2xx/LibftdiRing.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ftdi_context;
struct libusb_transfer;

namespace d2xx {

class CLibftdiChannel {
public:
    // Seconds of the box's stream, for a reader that falls behind.
    static constexpr std::size_t kRingBytes = 4u << 20;
    // At a 1 ms latency every transfer ends with the chip's first short packet, about 375 bytes
    // at the box's rate: how long the host may stall without loss depends on how many
    // transfers wait, not on their size. Their number grows with the traffic (by kGrowth for
    // each transfer that brought data), so a short exchange keeps few and a stream reaches the
    // most within a second; 2048 cover two seconds of the box's stream in 4 MiB (usbfs allows 16).
    static constexpr int kTransferBytes = 2048;
    static constexpr int kInitialTransfers = 64;
    static constexpr int kGrowth = 3;
    static constexpr int kMaxTransfers = 2048;

    // Opens the interface behind a device index: chip index / 2, interface A or B by parity.
    // The last owner to let go closes it (see Dispose).
    static FT_STATUS Open(int nIndex, std::shared_ptr<CLibftdiChannel>& pChannel);
    // Opens the interface whose serial number ("<chip serial>A") or description
    // ("<product> A") matches; a chip's bare serial or product selects its interface A.
    static FT_STATUS OpenByText(const char* pszText, bool bSerial, std::shared_ptr<CLibftdiChannel>& pChannel);

    CLibftdiChannel(const CLibftdiChannel&) = delete;
    CLibftdiChannel& operator=(const CLibftdiChannel&) = delete;

    int Index() const { return m_nIndex; }
    // The receive thread is stuck in a driver call: every call fails, nothing reaches USB.
    bool IsStuck() const { return m_bStuck.load(); }

    FT_STATUS SetUsbParameters(std::uint32_t nIn, std::uint32_t nOut);
    FT_STATUS SetLatencyTimer(std::uint8_t nMs);
    FT_STATUS SetDataCharacteristics(std::uint8_t nBits, std::uint8_t nStop, std::uint8_t nParity);
    FT_STATUS SetTimeouts(std::uint32_t nReadMs, std::uint32_t nWriteMs);
    FT_STATUS SetFlowControl(std::uint16_t nFlow, std::uint8_t chXon, std::uint8_t chXoff);
    FT_STATUS SetBaudRate(std::uint32_t nBaud);
    FT_STATUS Purge(std::uint32_t nMask);
    FT_STATUS Read(void* pBuffer, std::uint32_t nCount, std::uint32_t* pReturned);
    FT_STATUS Write(const void* pBuffer, std::uint32_t nCount, std::uint32_t* pWritten);
    FT_STATUS QueueStatus(std::uint32_t* pRxBytes);
    FT_STATUS SetRts(bool bOn);
    FT_STATUS EepromRead(FT_PROGRAM_DATA* pData);
    FT_STATUS EepromProgram(const FT_PROGRAM_DATA* pData);
    FT_STATUS ResetPort();
    FT_STATUS ModemStatus(std::uint32_t* pStatus);
    FT_STATUS LostBytes(std::uint64_t* pBytes);

    // Receive transfers waiting at the chip right now (tests and benchmarks).
    int TransfersInFlight() const { return m_nInFlight.load(); }

private:
    CLibftdiChannel(ftdi_context* pContext, int nIndex);
    ~CLibftdiChannel();
    // Stops receiving and closes the channel, unless its receive thread is stuck in the driver:
    // that thread still uses the channel, which is then kept for the life of the process.
    static void Dispose(CLibftdiChannel* pChannel);

    // Both under m_streamMutex. Stopping asks the receive thread to take its transfers back and
    // waits for it while it makes progress; transfers that never come back are given up and
    // freed once the handle is closed, a thread that no longer moves is left where it is.
    FT_STATUS StartReceiving();
    void StopReceiving();
    void FreeTransfers();
    // Rounds and transfers back: one round that collects a long backlog (after the process
    // was stopped) is slow but moving, not stuck.
    long long Progress() const { return m_nPasses.load() + m_nCallbacks.load(); }
    // False when the receive thread made no progress for a long while.
    bool WaitForEvents();
    void GiveUpOnEvents();
    bool SubmitOne();
    void EventLoop();
    void Pass();
    // Cancels every transfer and handles events until they are back; false when some never were.
    bool Drain();
    static void OnTransfer(libusb_transfer* pTransfer);
    // A transfer that will not be sent again; the last one back from a broken chip ends the stream.
    void Retire(bool bBroken);
    void Received(libusb_transfer* pTransfer);
    // The strings the chip's EEPROM holds; libftdi leaves a string out when its length is 0.
    bool EepromStrings(std::string& strManufacturer, std::string& strProduct, std::string& strSerial);

    ftdi_context* m_pContext;
    const int m_nIndex;
    CByteRing m_ring;
    std::atomic<std::uint32_t> m_nReadTimeoutMs{0};

    std::mutex m_streamMutex;  // starting, stopping, purging the receive side
    bool m_bReceiving = false;
    std::thread m_events;
    std::atomic<bool> m_bStopping{false};
    std::atomic<int> m_nInFlight{0};
    std::atomic<int> m_nAllocated{0};
    std::atomic<long long> m_nCallbacks{0};
    std::atomic<long long> m_nPasses{0};  // rounds of the receiving side's event loop
    std::atomic<bool> m_bBroken{false};
    std::atomic<bool> m_bStuck{false};
    std::mutex m_doneMutex;
    std::condition_variable m_cvDone;
    bool m_bEventsDone = false;  // the receive thread has ended, under m_doneMutex
    std::vector<libusb_transfer*> m_transfers;  // every transfer allocated, freed when stopped
    std::mutex m_transfersMutex;                // m_transfers, grown from the event thread
    std::atomic<std::uint32_t> m_nLastStatus{0};
    std::atomic<bool> m_bLossReported{false};  // a read reached the end of the usable stream

    // Control requests and writes from the port's thread share the context's other fields.
    std::mutex m_controlMutex;
};

// The device indexes the driver reports: two per dual-channel chip found.
struct CHANNEL_INFO {
    std::uint32_t nFlags = 0;
    std::uint32_t nType = 0;
    std::uint32_t nId = 0;
    std::uint32_t nLocId = 0;
    std::string strSerial;
    std::string strDescription;
};
// Number of device indexes (2 per chip); 0 when USB cannot be reached.
std::uint32_t LibftdiCountChannels();
FT_STATUS LibftdiChannelInfo(std::uint32_t nIndex, CHANNEL_INFO& info);

}  // namespace d2xx
