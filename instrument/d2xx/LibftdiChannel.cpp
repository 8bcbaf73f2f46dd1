/*
 * Opens, configures and closes one libftdi1 interface of a dual-channel chip, apart from the
 * receive loop. Each channel owns its own ftdi_context. Open maps a device index to a chip and an
 * interface, and hands out a shared_ptr whose deleter is Dispose: Dispose stops receiving, then
 * destroys the channel or, when its receive thread is stuck, keeps it for good. Control requests
 * and writes are serialized on m_controlMutex. ResetPort takes m_streamMutex before
 * m_controlMutex, and Dispose stops receiving under m_streamMutex alone.
 */
#include "instrument/d2xx/LibftdiChannel.h"

#if VADEL_HAVE_LIBFTDI
#include "instrument/d2xx/LibftdiDevices.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace d2xx {
namespace {

// Writes are sent in chunks of at most 64 KiB, whatever SetUsbParameters asks for.
constexpr std::uint32_t kMaxChunk = 65536;
// Rates above this are accepted only on the high-speed chip types tested in SetBaudRate.
constexpr std::uint32_t kHighSpeedOnlyBaud = 3000000;
// nFlow values that select DTR/DSR and XON/XOFF handshaking in SetFlowControl.
constexpr std::uint16_t kFlowDtrDsr = 0x0200;
constexpr std::uint16_t kFlowXonXoff = 0x0400;
constexpr int kEepromBytes = 256;
// Offsets of the string lengths in the chip's EEPROM image.
constexpr int kManufacturerLength = 0x0F;
constexpr int kProductLength = 0x11;
constexpr int kSerialLength = 0x13;

// g_pKept is allocated on first need and never freed, so a kept channel outlives static
// destruction.
std::mutex g_keptMutex;
std::vector<CLibftdiChannel*>* g_pKept = nullptr;  // channels whose receive thread is stuck

// Negative returns are errors; zero and positive byte counts count as success.
FT_STATUS UsbStatus(int rc)
{
    return rc >= 0 ? FT_OK : FT_IO_ERROR;
}

// Truncates to nSize - 1 bytes and always terminates, so nSize must be at least 1; a 20-character
// serial copied into 16 bytes keeps 15. A null destination is skipped.
void CopyText(const std::string& str, char* pDest, std::size_t nSize)
{
    if (!pDest)
        return;
    const std::size_t n = std::min(str.size(), nSize - 1);
    std::memcpy(pDest, str.data(), n);
    pDest[n] = 0;
}

}  // namespace

// The ring's full kRingBytes are set aside when the channel is made, not when reading starts.
CLibftdiChannel::CLibftdiChannel(ftdi_context* pContext, int nIndex)
    : m_pContext(pContext), m_nIndex(nIndex), m_ring(kRingBytes)
{
}

// Index 3 gives chip 1, interface B. The context is freed on every failure; after success the
// channel owns it.
FT_STATUS CLibftdiChannel::Open(int nIndex, std::shared_ptr<CLibftdiChannel>& pChannel)
{
    if (nIndex < 0)
        return FT_DEVICE_NOT_FOUND;
    ftdi_context* pContext = ftdi_new();
    if (!pContext)
        return FT_DEVICE_NOT_FOUND;
    ftdi_set_interface(pContext, nIndex % 2 ? INTERFACE_B : INTERFACE_A);
    // Hand the interface back to the kernel's serial driver when we close it.
    pContext->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    int rc = 0;
    {
        CChipList chips(pContext);
        const std::size_t k = static_cast<std::size_t>(nIndex) / 2;
        if (k >= chips.Count()) {
            ftdi_free(pContext);
            return FT_DEVICE_NOT_FOUND;
        }
        rc = ftdi_usb_open_dev(pContext, chips.Chip(k));
    }
    if (rc < 0) {
        ftdi_free(pContext);
        return FT_DEVICE_NOT_OPENED;
    }
    // The destructor is private, so every owner lets go through Dispose.
    pChannel = std::shared_ptr<CLibftdiChannel>(new CLibftdiChannel(pContext, nIndex), &CLibftdiChannel::Dispose);
    return FT_OK;
}

// A serial matches as "<serial>" or "<serial>A"/"B" with no separator; a description matches with
// a space, as "<product> B". The first match wins and chips with an empty string are skipped. The
// search uses its own context, and Open enumerates again.
FT_STATUS CLibftdiChannel::OpenByText(const char* pszText, bool bSerial, std::shared_ptr<CLibftdiChannel>& pChannel)
{
    if (!pszText)
        return FT_INVALID_PARAMETER;
    const std::string strWanted = pszText;
    int nFound = -1;
    {
        ftdi_context* pContext = ftdi_new();
        if (!pContext)
            return FT_DEVICE_NOT_FOUND;
        CChipList chips(pContext);
        for (std::size_t k = 0; k < chips.Count() && nFound < 0; ++k) {
            std::string strProduct, strSerial;
            LibftdiChipStrings(chips.Chip(k), strProduct, strSerial);
            const std::string& strBase = bSerial ? strSerial : strProduct;
            const char* pszSep = bSerial ? "" : " ";
            if (strBase.empty())
                continue;
            if (strWanted == strBase || strWanted == strBase + pszSep + "A")
                nFound = static_cast<int>(2 * k);
            else if (strWanted == strBase + pszSep + "B")
                nFound = static_cast<int>(2 * k + 1);
        }
        ftdi_free(pContext);
    }
    if (nFound < 0)
        return FT_DEVICE_NOT_FOUND;
    return Open(nFound, pChannel);
}

void CLibftdiChannel::Dispose(CLibftdiChannel* pChannel)
{
    {
        // Stopping is done under the stream mutex, as ResetPort does it, so the two never stop at
        // once.
        std::lock_guard lock(pChannel->m_streamMutex);
        pChannel->StopReceiving();
    }
    if (pChannel->IsStuck()) {
        // Never freed: the stuck thread may come back into it at any time. The list is no
        // static object either, so nothing is destroyed under that thread at exit.
        std::lock_guard lock(g_keptMutex);
        if (!g_pKept)
            g_pKept = new std::vector<CLibftdiChannel*>;
        g_pKept->push_back(pChannel);
        return;
    }
    delete pChannel;
}

CLibftdiChannel::~CLibftdiChannel()
{
    m_ring.SetFault();
    // Releasing the interface lets libusb reattach the kernel driver. Closing the handle also
    // makes libusb forget transfers the driver never gave back: only now may they be freed.
    ftdi_usb_close(m_pContext);
    FreeTransfers();
    ftdi_free(m_pContext);
}

FT_STATUS CLibftdiChannel::SetUsbParameters(std::uint32_t nIn, std::uint32_t nOut)
{
    // nIn is only checked here and otherwise unused; nOut 100000 becomes a chunk of 65536.
    if (nIn == 0 || nOut == 0)
        return FT_INVALID_PARAMETER;
    // The receive side sizes its own transfers (see kTransferBytes); writes follow nOut.
    std::lock_guard lock(m_controlMutex);
    return UsbStatus(ftdi_write_data_set_chunksize(m_pContext, std::min(nOut, kMaxChunk)));
}

FT_STATUS CLibftdiChannel::SetLatencyTimer(std::uint8_t nMs)
{
    if (nMs == 0)
        return FT_INVALID_PARAMETER;
    std::lock_guard lock(m_controlMutex);
    return UsbStatus(ftdi_set_latency_timer(m_pContext, nMs));
}

// The casts pass the caller's codes through unchanged, so they must be libftdi's own values.
FT_STATUS CLibftdiChannel::SetDataCharacteristics(std::uint8_t nBits, std::uint8_t nStop, std::uint8_t nParity)
{
    if ((nBits != BITS_7 && nBits != BITS_8) || (nStop != STOP_BIT_1 && nStop != STOP_BIT_2) || nParity > SPACE)
        return FT_INVALID_PARAMETER;
    std::lock_guard lock(m_controlMutex);
    return UsbStatus(ftdi_set_line_property(m_pContext, static_cast<ftdi_bits_type>(nBits),
                                            static_cast<ftdi_stopbits_type>(nStop),
                                            static_cast<ftdi_parity_type>(nParity)));
}

FT_STATUS CLibftdiChannel::SetTimeouts(std::uint32_t nReadMs, std::uint32_t nWriteMs)
{
    // Stored without the control lock because the read side loads it atomically. Writes are
    // clamped to int, the type of libftdi's field.
    m_nReadTimeoutMs.store(nReadMs);
    std::lock_guard lock(m_controlMutex);
    // libusb takes 0 as "wait for ever"; a write must never hang, so 0 keeps libftdi's own bound.
    if (nWriteMs > 0)
        m_pContext->usb_write_timeout = static_cast<int>(std::min<std::uint32_t>(nWriteMs, 0x7FFFFFFF));
    return FT_OK;
}

// chXon and chXoff are used only for XON/XOFF.
FT_STATUS CLibftdiChannel::SetFlowControl(std::uint16_t nFlow, std::uint8_t chXon, std::uint8_t chXoff)
{
    std::lock_guard lock(m_controlMutex);
    switch (nFlow) {
    case FT_FLOW_NONE:
        return UsbStatus(ftdi_setflowctrl(m_pContext, SIO_DISABLE_FLOW_CTRL));
    case FT_FLOW_RTS_CTS:
        return UsbStatus(ftdi_setflowctrl(m_pContext, SIO_RTS_CTS_HS));
    case kFlowDtrDsr:
        return UsbStatus(ftdi_setflowctrl(m_pContext, SIO_DTR_DSR_HS));
    case kFlowXonXoff:
        return UsbStatus(ftdi_setflowctrl_xonxoff(m_pContext, chXon, chXoff));
    default:
        return FT_INVALID_PARAMETER;
    }
}

FT_STATUS CLibftdiChannel::SetBaudRate(std::uint32_t nBaud)
{
    std::lock_guard lock(m_controlMutex);
    const bool bHighSpeed =
        m_pContext->type == TYPE_2232H || m_pContext->type == TYPE_4232H || m_pContext->type == TYPE_232H;
    // 6000000 baud is accepted on a 2232H but refused here on a chip type not listed; 0 and
    // anything above 12000000 are always refused.
    if (nBaud == 0 || nBaud > 12000000 || (nBaud > kHighSpeedOnlyBaud && !bHighSpeed))
        return FT_INVALID_BAUD_RATE;
    const int rc = ftdi_set_baudrate(m_pContext, static_cast<int>(nBaud));
    // libftdi returns -1 for a rate it cannot set; other negative results count as I/O errors.
    if (rc == -1)
        return FT_INVALID_BAUD_RATE;
    return UsbStatus(rc);
}

FT_STATUS CLibftdiChannel::Write(const void* pBuffer, std::uint32_t nCount, std::uint32_t* pWritten)
{
    // Zeroed first, so a failed call always reports 0 bytes written.
    if (pWritten)
        *pWritten = 0;
    if (!pBuffer && nCount > 0)
        return FT_INVALID_PARAMETER;
    // libftdi takes an int count, so larger requests are refused instead of wrapped.
    if (nCount > 0x7FFFFFFF)
        return FT_INVALID_PARAMETER;
    std::lock_guard lock(m_controlMutex);
    const int rc = ftdi_write_data(m_pContext, static_cast<const unsigned char*>(pBuffer), static_cast<int>(nCount));
    if (rc < 0)
        return FT_IO_ERROR;
    if (pWritten)
        *pWritten = static_cast<std::uint32_t>(rc);
    return FT_OK;
}

FT_STATUS CLibftdiChannel::SetRts(bool bOn)
{
    std::lock_guard lock(m_controlMutex);
    return UsbStatus(ftdi_setrts(m_pContext, bOn ? 1 : 0));
}

// Works on libftdi's copy of the image from the last read and is called with m_controlMutex held.
// A length byte below 2 halves to 0, and that string's buffer is passed as null.
bool CLibftdiChannel::EepromStrings(std::string& strManufacturer, std::string& strProduct, std::string& strSerial)
{
    unsigned char image[kEepromBytes] = {};
    if (ftdi_get_eeprom_buf(m_pContext, image, sizeof image) < 0)
        return false;
    // libftdi keeps no copy of a string whose length is 0 and would read through a null pointer.
    char szManufacturer[128] = {}, szProduct[128] = {}, szSerial[128] = {};
    if (ftdi_eeprom_get_strings(m_pContext, image[kManufacturerLength] / 2 ? szManufacturer : nullptr,
                                sizeof szManufacturer, image[kProductLength] / 2 ? szProduct : nullptr,
                                sizeof szProduct, image[kSerialLength] / 2 ? szSerial : nullptr, sizeof szSerial) < 0)
        return false;
    strManufacturer = szManufacturer;
    strProduct = szProduct;
    strSerial = szSerial;
    return true;
}

FT_STATUS CLibftdiChannel::EepromRead(FT_PROGRAM_DATA* pData)
{
    if (!pData)
        return FT_INVALID_PARAMETER;
    std::lock_guard lock(m_controlMutex);
    std::string strManufacturer, strProduct, strSerial;
    if (ftdi_read_eeprom(m_pContext) < 0 || ftdi_eeprom_decode(m_pContext, 0) < 0 ||
        !EepromStrings(strManufacturer, strProduct, strSerial))
        return FT_EEPROM_READ_FAILED;
    int nVendor = 0, nProduct = 0;
    ftdi_get_eeprom_value(m_pContext, VENDOR_ID, &nVendor);
    ftdi_get_eeprom_value(m_pContext, PRODUCT_ID, &nProduct);
    pData->VendorId = static_cast<std::uint16_t>(nVendor);
    pData->ProductId = static_cast<std::uint16_t>(nProduct);
    // The destination sizes (32, 64, 16) assume the caller's buffers are at least that large; null
    // fields are skipped.
    CopyText(strManufacturer, pData->Manufacturer, 32);
    CopyText(strProduct, pData->Description, 64);
    CopyText(strSerial, pData->SerialNumber, 16);
    // The chip's image has no separate manufacturer id.
    CopyText(std::string(), pData->ManufacturerId, 16);
    return FT_OK;
}

FT_STATUS CLibftdiChannel::EepromProgram(const FT_PROGRAM_DATA* pData)
{
    if (!pData)
        return FT_INVALID_PARAMETER;
    std::lock_guard lock(m_controlMutex);
    // Start from the chip's own image so that everything not named here is kept.
    std::string strManufacturer, strProduct, strSerial;
    if (ftdi_read_eeprom(m_pContext) < 0 || ftdi_eeprom_decode(m_pContext, 0) < 0 ||
        !EepromStrings(strManufacturer, strProduct, strSerial))
        return FT_EEPROM_READ_FAILED;
    // A null text keeps the chip's string. Vendor and product IDs of 0 likewise keep the values
    // already in the image.
    if (ftdi_eeprom_set_strings(m_pContext, pData->Manufacturer ? pData->Manufacturer : strManufacturer.c_str(),
                                pData->Description ? pData->Description : strProduct.c_str(),
                                pData->SerialNumber ? pData->SerialNumber : strSerial.c_str()) < 0)
        return FT_EEPROM_WRITE_FAILED;
    if (pData->VendorId != 0)
        ftdi_set_eeprom_value(m_pContext, VENDOR_ID, pData->VendorId);
    if (pData->ProductId != 0)
        ftdi_set_eeprom_value(m_pContext, PRODUCT_ID, pData->ProductId);
    // A text too long for the image fails here, before anything is written.
    if (ftdi_eeprom_build(m_pContext) < 0 || ftdi_write_eeprom(m_pContext) < 0)
        return FT_EEPROM_WRITE_FAILED;
    return FT_OK;
}

FT_STATUS CLibftdiChannel::ResetPort()
{
    std::lock_guard streamLock(m_streamMutex);
    // Receiving stops before the reset. A stuck receive thread fails the call without touching
    // USB.
    StopReceiving();
    if (m_bStuck.load())
        return FT_IO_ERROR;
    std::lock_guard lock(m_controlMutex);
    const int rc = libusb_reset_device(m_pContext->usb_dev);
    // NOT_FOUND: the chip came back as a new device (its descriptors changed); reopen it.
    return (rc == 0 || rc == LIBUSB_ERROR_NOT_FOUND) ? FT_OK : FT_IO_ERROR;
}

}  // namespace d2xx

#endif
