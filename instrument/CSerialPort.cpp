/*
 * Drives one channel of the USB chip through a driver call table fixed at construction, so tests
 * can pass a scripted fake. Each open first drops any earlier handle, gets a new one by index,
 * serial number or description, then Configure sets latency, line format, timeouts and baud rate,
 * waits, purges and marks the port open. Reads and writes check that mark, and when exceptions are
 * enabled they throw the int codes below. The EEPROM helpers each read a fresh image into local
 * buffers, change one text, program it back and reset the port.
 */
#include "instrument/CSerialPort.h"

#include "instrument/d2xx/D2xxBackends.h"
#include "platform/Sleep.h"

#include <cstring>

using namespace d2xx;

namespace {

// One millisecond latency makes the driver pass a lone answer byte up almost at once instead of
// holding it for a fuller packet.
constexpr BYTE kLatencyMs = 1;
// Used for both the read and the write timeout at open; SetTimeouts can change them later.
constexpr DWORD kTimeoutMs = 2000;
// Wait after setting the rate, before the purge that drops whatever arrived meanwhile.
constexpr int kSettleMs = 300;

// Thrown as plain ints when exceptions are enabled; ErrorText names 1 and 2, while 3 and 4 fall to
// its default text.
constexpr int kErrWrite = 1;
constexpr int kErrRead = 2;
constexpr int kErrNotOpen = 3;
constexpr int kErrQueue = 4;

// A table filled in part (a fake, a trimmed back end) must not crash the port.
template <class... P, class... A>
FT_STATUS Call(FT_STATUS (*pfn)(P...), A... args)
{
    // A null entry reads as FT_NOT_SUPPORTED, so callers that ignore the status simply skip that
    // step.
    return pfn ? pfn(args...) : FT_NOT_SUPPORTED;
}

}  // namespace

// Takes the table D2xxActive returns at construction time; the pointer never changes afterwards.
CSerialPort::CSerialPort() : CSerialPort(D2xxActive()) {}

CSerialPort::CSerialPort(const D2XX_API& api)
    : m_pApi(&api), m_ftStatus(FT_OK), m_ftHandle(nullptr), m_bOpen(FALSE), m_bExceptions(FALSE),
      m_ftBaudStatus(FT_OK)
{
}

CSerialPort::~CSerialPort()
{
    Close();
}

int CSerialPort::OpenByIndex(int nIndex, int nBaudRate, int /*nUnused*/)
{
    // Re-opening would otherwise leak the previous handle and keep its channel busy.
    Close();
    DWORD dwCount = 0;
    // Refreshes the driver's device list so the index is looked up against the devices present
    // now; the count itself is not used.
    Call(m_pApi->pfnCreateDeviceInfoList, &dwCount);

    DWORD dwFlags = 0, dwType = 0, dwId = 0, dwLocId = 0;
    char szSerial[16] = {};
    char szDescription[64] = {};
    FT_HANDLE hTemp = nullptr;
    // Only the success of this lookup matters: an index past the list gives 1 before any open is
    // tried, and the details are discarded.
    if (Call(m_pApi->pfnGetDeviceInfoDetail, static_cast<DWORD>(nIndex), &dwFlags, &dwType, &dwId, &dwLocId,
             static_cast<void*>(szSerial), static_cast<void*>(szDescription), &hTemp) != FT_OK)
        return 1;

    FT_HANDLE hOpened = nullptr;
    // An index that exists but will not open gives 2, leaving the port closed.
    if (Call(m_pApi->pfnOpen, nIndex, &hOpened) != FT_OK)
        return 2;
    m_ftHandle = hOpened;
    return Configure(nBaudRate);
}

int CSerialPort::OpenBySerialNumber(const char* pszSerial, int nBaudRate, int /*nUnused*/)
{
    Close();
    // Null text and a failed open both give 1; the port stays closed.
    if (!pszSerial)
        return 1;
    FT_HANDLE hOpened = nullptr;
    if (Call(m_pApi->pfnOpenEx, const_cast<void*>(static_cast<const void*>(pszSerial)), FT_OPEN_BY_SERIAL_NUMBER,
             &hOpened) != FT_OK)
        return 1;
    m_ftHandle = hOpened;
    return Configure(nBaudRate);
}

int CSerialPort::OpenByDescription(const char* pszDescription, int nBaudRate, int /*nUnused*/)
{
    Close();
    if (!pszDescription)
        return 1;
    FT_HANDLE hOpened = nullptr;
    if (Call(m_pApi->pfnOpenEx, const_cast<void*>(static_cast<const void*>(pszDescription)), FT_OPEN_BY_DESCRIPTION,
             &hOpened) != FT_OK)
        return 1;
    m_ftHandle = hOpened;
    return Configure(nBaudRate);
}

// The box is driven byte by byte: small latency, fixed transfer sizes, then let the line settle.
int CSerialPort::Configure(int nBaudRate)
{
    // The results of these setup calls are ignored; only the baud rate answer is kept.
    Call(m_pApi->pfnSetUSBParameters, m_ftHandle, kUsbTransferSize, kUsbTransferSize);
    Call(m_pApi->pfnSetLatencyTimer, m_ftHandle, kLatencyMs);
    Call(m_pApi->pfnSetDataCharacteristics, m_ftHandle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE);
    Call(m_pApi->pfnSetTimeouts, m_ftHandle, kTimeoutMs, kTimeoutMs);
    Call(m_pApi->pfnSetFlowControl, m_ftHandle, FT_FLOW_NONE, static_cast<BYTE>(0), static_cast<BYTE>(0));
    // Kept for the box link to judge: it may hold FT_INVALID_BAUD_RATE while the open still
    // returns 0.
    m_ftBaudStatus = Call(m_pApi->pfnSetBaudRate, m_ftHandle, static_cast<DWORD>(nBaudRate));
    platform::Sleep(kSettleMs);
    Call(m_pApi->pfnPurge, m_ftHandle, FT_PURGE_RX | FT_PURGE_TX);
    // Once a handle exists the open always returns 0.
    m_bOpen = TRUE;
    return 0;
}

void CSerialPort::Close()
{
    // Closing twice or before any open does nothing, so every open and the destructor can call it
    // unconditionally.
    if (!m_bOpen)
        return;
    Call(m_pApi->pfnClose, m_ftHandle);
    m_bOpen = FALSE;
    m_ftHandle = nullptr;
}

void CSerialPort::SetTimeouts(int nReadMs, int nWriteMs)
{
    Call(m_pApi->pfnSetTimeouts, m_ftHandle, static_cast<DWORD>(nReadMs), static_cast<DWORD>(nWriteMs));
}

void CSerialPort::SetFlowControlRtsCts()
{
    Call(m_pApi->pfnSetFlowControl, m_ftHandle, FT_FLOW_RTS_CTS, static_cast<BYTE>(0), static_cast<BYTE>(0));
}

void CSerialPort::SetFlowControlNone()
{
    Call(m_pApi->pfnSetFlowControl, m_ftHandle, FT_FLOW_NONE, static_cast<BYTE>(0), static_cast<BYTE>(0));
}

// Every read of the port goes through here, so a short read is judged in one place.
static bool ReadExactly(const D2XX_API& api, FT_HANDLE h, void* pBuffer, DWORD dwCount, FT_STATUS& ftStatus)
{
    DWORD dwRead = 0;
    ftStatus = Call(api.pfnRead, h, pBuffer, dwCount, &dwRead);
    // A short read counts as failure even when the driver says FT_OK, e.g. 3 of 4 bytes before the
    // timeout.
    return ftStatus == FT_OK && dwRead == dwCount;
}

void CSerialPort::WriteByte(char byte, char* pAnswer)
{
    if (!m_bOpen) {
        if (m_bExceptions)
            throw kErrNotOpen;
        return;
    }
    DWORD dwWritten = 0;
    Call(m_pApi->pfnWrite, m_ftHandle, static_cast<void*>(&byte), DWORD{1}, &dwWritten);
    // Only the written count decides here; without exceptions a failed write goes unnoticed and
    // the answer read below still runs.
    if (m_bExceptions && dwWritten != 1)
        throw kErrWrite;
    if (!pAnswer)
        return;
    FT_STATUS ftStatus = FT_OK;
    // One answer byte is read per byte written; a failed read is silent unless exceptions are on.
    if (!ReadExactly(*m_pApi, m_ftHandle, pAnswer, 1, ftStatus) && m_bExceptions)
        throw kErrRead;
}

void CSerialPort::WriteBlock(const char* pData, int nLength, char* pAnswers)
{
    // Answers force a byte-at-a-time exchange; without them the whole block goes out in one driver
    // write.
    if (pAnswers) {
        WriteBytewise(pData, nLength, pAnswers);
        return;
    }
    // A closed port, null data or a non-positive length writes nothing and throws nothing.
    if (!m_bOpen || !pData || nLength <= 0)
        return;
    DWORD dwWritten = 0;
    FT_STATUS ftStatus = Call(m_pApi->pfnWrite, m_ftHandle, const_cast<void*>(static_cast<const void*>(pData)),
                              static_cast<DWORD>(nLength), &dwWritten);
    if (m_bExceptions && (ftStatus != FT_OK || dwWritten != static_cast<DWORD>(nLength)))
        throw kErrWrite;
}

void CSerialPort::WriteBytewise(const char* pData, int nLength, char* pAnswers)
{
    if (!m_bOpen || !pData)
        return;
    for (int i = 0; i < nLength; ++i) {
        char chScratch = 0;
        // Even without an answer buffer each byte waits for its answer in a scratch byte, so every
        // write stays paced by the box.
        WriteByte(pData[i], pAnswers ? &pAnswers[i] : &chScratch);
    }
}

void CSerialPort::WriteString(const char* pszText, char* pAnswers)
{
    if (!pszText)
        return;
    // The terminating zero is not sent.
    WriteBytewise(pszText, static_cast<int>(std::strlen(pszText)), pAnswers);
}

unsigned char CSerialPort::ReadByte()
{
    // Callers without exceptions get 255 on a closed port or a failed read.
    unsigned char byte = 255;
    if (!m_bOpen) {
        if (m_bExceptions)
            throw kErrNotOpen;
        return byte;
    }
    FT_STATUS ftStatus = FT_OK;
    unsigned char received = 255;
    if (ReadExactly(*m_pApi, m_ftHandle, &received, 1, ftStatus))
        byte = received;
    else if (m_bExceptions)
        throw kErrRead;
    return byte;
}

FT_STATUS CSerialPort::ReadBlock(void* pBuffer, int nLength)
{
    if (!m_bOpen)
        return FT_OK;
    if (!pBuffer || nLength < 0) {
        if (m_bExceptions)
            throw kErrRead;
        return FT_INVALID_PARAMETER;
    }
    FT_STATUS ftStatus = FT_OK;
    // The driver status is returned even for a short read, so without exceptions FT_OK can come
    // back with fewer bytes.
    if (!ReadExactly(*m_pApi, m_ftHandle, pBuffer, static_cast<DWORD>(nLength), ftStatus) && m_bExceptions)
        throw kErrRead;
    return ftStatus;
}

int CSerialPort::ReadLine(char* pBuffer, char chTerminator, int nMaxCount)
{
    if (!pBuffer)
        return -1;
    if (!m_bOpen) {
        pBuffer[0] = 0;
        return -1;
    }
    int nStored = 0;
    // pBuffer must hold nMaxCount+1 chars: up to nMaxCount bytes are stored, terminator included,
    // then a zero; e.g. nMaxCount 4 and input "AB\n" store 'A','B','\n',0.
    while (nStored < nMaxCount) {
        pBuffer[nStored] = static_cast<char>(ReadByte());
        if (pBuffer[nStored++] == chTerminator)
            break;
    }
    pBuffer[nStored] = 0;
    // Returns 0 whether or not the terminator arrived; a failed read without exceptions stores 255
    // and the loop goes on.
    return 0;
}

int CSerialPort::Purge()
{
    Call(m_pApi->pfnPurge, m_ftHandle, FT_PURGE_RX | FT_PURGE_TX);
    return 0;
}

int CSerialPort::GetQueueStatus()
{
    DWORD dwQueued = 0;
    // Without exceptions a driver failure gives -1 instead of a count.
    if (Call(m_pApi->pfnGetQueueStatus, m_ftHandle, &dwQueued) != FT_OK) {
        if (m_bExceptions)
            throw kErrQueue;
        return -1;
    }
    return static_cast<int>(dwQueued);
}

long CSerialPort::GetModemStatus()
{
    std::uint32_t nStatus = 0;
    // A closed port or a table without the call gives -1, which StreamLossReason treats as
    // unknown.
    if (!m_bOpen || Call(m_pApi->pfnGetModemStatus, m_ftHandle, &nStatus) != FT_OK)
        return -1;
    return static_cast<long>(nStatus);
}

long long CSerialPort::GetLostBytes()
{
    std::uint64_t nLost = 0;
    // -1 for tables without this call, so callers can tell unknown from zero lost.
    if (!m_bOpen || Call(m_pApi->pfnGetLostBytes, m_ftHandle, &nLost) != FT_OK)
        return -1;
    return static_cast<long long>(nLost);
}

void CSerialPort::SetRts(bool bOn)
{
    if (bOn)
        Call(m_pApi->pfnSetRts, m_ftHandle);
    else
        Call(m_pApi->pfnClrRts, m_ftHandle);
}

void CSerialPort::EnableExceptions()
{
    m_bExceptions = TRUE;
}

void CSerialPort::DisableExceptions()
{
    m_bExceptions = FALSE;
}

std::string CSerialPort::ErrorText(int nError)
{
    switch (nError) {
    case 0:
        return "Timeout";
    case kErrWrite:
        return "Write error";
    case kErrRead:
        return "Read error";
    default:
        return "Not specified";
    }
}

namespace {

// The image the driver fills: its string pointers aim at these buffers.
struct EEPROM_IMAGE {
    char szManufacturer[32] = {};
    char szManufacturerId[16] = {};
    char szDescription[64] = {};
    char szSerialNumber[16] = {};
    FT_PROGRAM_DATA data;

    EEPROM_IMAGE()
    {
        // The string pointers aim at this object's buffers so EE_Read has room to write the four
        // texts.
        data.Signature1 = 0;
        data.Signature2 = 0xFFFFFFFF;
        data.Version = 2;
        data.Manufacturer = szManufacturer;
        data.ManufacturerId = szManufacturerId;
        data.Description = szDescription;
        data.SerialNumber = szSerialNumber;
    }
    // Copying is deleted because a copy's data pointers would still aim at the original's buffers.
    EEPROM_IMAGE(const EEPROM_IMAGE&) = delete;
    EEPROM_IMAGE& operator=(const EEPROM_IMAGE&) = delete;
};

// A driver may fill a buffer to its last byte without a terminator.
template <std::size_t N>
std::string Text(const char (&sz)[N])
{
    // strnlen stops at N, so an unterminated 16-byte serial becomes exactly 16 chars.
    return std::string(sz, strnlen(sz, N));
}

}  // namespace

int CSerialPort::ReadDescription(std::string& strDescription)
{
    EEPROM_IMAGE image;
    m_ftStatus = Call(m_pApi->pfnEE_Read, m_ftHandle, &image.data);
    if (m_ftStatus != FT_OK)
        return 1;
    // Each read fetches the whole image and keeps only the text asked for.
    strDescription = Text(image.szDescription);
    return 0;
}

int CSerialPort::ReadSerialNumber(std::string& strSerial)
{
    EEPROM_IMAGE image;
    m_ftStatus = Call(m_pApi->pfnEE_Read, m_ftHandle, &image.data);
    if (m_ftStatus != FT_OK)
        return 1;
    strSerial = Text(image.szSerialNumber);
    return 0;
}

int CSerialPort::ReadManufacturer(std::string& strManufacturer, std::string& strManufacturerId)
{
    EEPROM_IMAGE image;
    m_ftStatus = Call(m_pApi->pfnEE_Read, m_ftHandle, &image.data);
    if (m_ftStatus != FT_OK)
        return 1;
    strManufacturer = Text(image.szManufacturer);
    strManufacturerId = Text(image.szManufacturerId);
    return 0;
}

// Read, change one text, program, then reset the port so the chip reloads its EEPROM.
int CSerialPort::ProgramDescription(const char* pszText)
{
    EEPROM_IMAGE image;
    m_ftStatus = Call(m_pApi->pfnEE_Read, m_ftHandle, &image.data);
    if (m_ftStatus != FT_OK)
        return 1;
    // Only this pointer is redirected to the caller's text; the other fields keep what EE_Read
    // just filled in, so they are programmed back as read.
    image.data.Description = const_cast<char*>(pszText);
    m_ftStatus = Call(m_pApi->pfnEE_Program, m_ftHandle, &image.data);
    if (m_ftStatus != FT_OK)
        return 1;
    // The reset's status is ignored; the result depends only on the read and program steps.
    Call(m_pApi->pfnResetPort, m_ftHandle);
    return 0;
}

int CSerialPort::ProgramSerialNumber(const char* pszText)
{
    EEPROM_IMAGE image;
    m_ftStatus = Call(m_pApi->pfnEE_Read, m_ftHandle, &image.data);
    if (m_ftStatus != FT_OK)
        return 1;
    image.data.SerialNumber = const_cast<char*>(pszText);
    m_ftStatus = Call(m_pApi->pfnEE_Program, m_ftHandle, &image.data);
    if (m_ftStatus != FT_OK)
        return 1;
    Call(m_pApi->pfnResetPort, m_ftHandle);
    return 0;
}

int CSerialPort::ProgramManufacturer(const char* pszManufacturer, const char* pszManufacturerId)
{
    EEPROM_IMAGE image;
    m_ftStatus = Call(m_pApi->pfnEE_Read, m_ftHandle, &image.data);
    if (m_ftStatus != FT_OK)
        return 1;
    // Both texts are replaced together; the caller's strings must stay valid through EE_Program.
    image.data.Manufacturer = const_cast<char*>(pszManufacturer);
    image.data.ManufacturerId = const_cast<char*>(pszManufacturerId);
    m_ftStatus = Call(m_pApi->pfnEE_Program, m_ftHandle, &image.data);
    if (m_ftStatus != FT_OK)
        return 1;
    Call(m_pApi->pfnResetPort, m_ftHandle);
    return 0;
}

int CSerialPort::GetUserAreaSize()
{
    DWORD dwSize = 0;
    // -1 on any driver failure, including a table without the call.
    m_ftStatus = Call(m_pApi->pfnEE_UASize, m_ftHandle, &dwSize);
    return m_ftStatus == FT_OK ? static_cast<int>(dwSize) : -1;
}

int CSerialPort::WriteUserArea(void* pData, int nLength)
{
    // Null data or a negative length is refused before the driver is called, with
    // FT_INVALID_PARAMETER recorded.
    if (!pData || nLength < 0) {
        m_ftStatus = FT_INVALID_PARAMETER;
        return -1;
    }
    m_ftStatus = Call(m_pApi->pfnEE_UAWrite, m_ftHandle, static_cast<BYTE*>(pData), static_cast<DWORD>(nLength));
    return m_ftStatus == FT_OK ? 0 : -1;
}

int CSerialPort::ReadUserArea(void* pBuffer, int nLength)
{
    if (!pBuffer || nLength < 0) {
        m_ftStatus = FT_INVALID_PARAMETER;
        return -1;
    }
    DWORD dwRead = 0;
    m_ftStatus =
        Call(m_pApi->pfnEE_UARead, m_ftHandle, static_cast<BYTE*>(pBuffer), static_cast<DWORD>(nLength), &dwRead);
    // The count actually read is not reported; 0 means only that the driver answered FT_OK.
    return m_ftStatus == FT_OK ? 0 : -1;
}
