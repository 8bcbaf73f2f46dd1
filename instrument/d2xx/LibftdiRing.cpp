/*
 * Fixed-capacity circular byte buffer between the receive callbacks, which call Write, and the
 * port's reads, which wait on the condition variable. All state sits under one mutex. The contents
 * are m_nSize bytes starting at m_nHead, wrapping at the end of m_buffer. Once a loss is recorded,
 * writes are refused until Clear. SetFault ends all waits, and Clear does not undo it.
 */
#include "instrument/d2xx/LibftdiRing.h"

#include <algorithm>
#include <cstring>

namespace d2xx {

// Capacity is at least 1, so the modulo arithmetic never divides by zero.
CByteRing::CByteRing(std::size_t nCapacity) : m_buffer(std::max<std::size_t>(nCapacity, 1)) {}

bool CByteRing::Write(const std::uint8_t* pData, std::size_t nCount)
{
    if (nCount == 0)
        return true;
    std::size_t nAccepted = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_nLoss == LOSS::None) {
            const std::size_t nCapacity = m_buffer.size();
            // With capacity 8, head 6, size 1 and 4 bytes to write: tail is 7, nFirst is 1 byte at
            // index 7, and the other 3 bytes go to index 0.
            nAccepted = std::min(nCount, nCapacity - m_nSize);
            std::size_t nTail = (m_nHead + m_nSize) % nCapacity;
            const std::size_t nFirst = std::min(nAccepted, nCapacity - nTail);
            std::memcpy(m_buffer.data() + nTail, pData, nFirst);
            std::memcpy(m_buffer.data(), pData + nFirst, nAccepted - nFirst);
            m_nSize += nAccepted;
        }
        // After a loss, every later write counts all its bytes as dropped, even if there is room.
        if (nAccepted < nCount) {
            if (m_nLoss == LOSS::None)
                m_nLoss = LOSS::Overflow;
            m_nDropped += nCount - nAccepted;
        }
    }
    // Readers are woken even when nothing was accepted, so a new loss ends their wait.
    m_cvData.notify_all();
    return nAccepted == nCount;
}

std::size_t CByteRing::Read(std::uint8_t* pBuffer, std::size_t nCount, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // After the deadline with the predicate still false, whatever is buffered is copied, which may
    // be nothing.
    m_cvData.wait_until(lock, deadline, [&] { return m_nSize >= nCount || m_nLoss != LOSS::None || m_bFaulted; });

    const std::size_t nCapacity = m_buffer.size();
    // The loop may copy fewer bytes than asked for, for example on timeout, loss or fault.
    const std::size_t nTaken = std::min(nCount, m_nSize);
    const std::size_t nFirst = std::min(nTaken, nCapacity - m_nHead);
    std::memcpy(pBuffer, m_buffer.data() + m_nHead, nFirst);
    std::memcpy(pBuffer + nFirst, m_buffer.data(), nTaken - nFirst);
    m_nHead = (m_nHead + nTaken) % nCapacity;
    m_nSize -= nTaken;
    return nTaken;
}

std::size_t CByteRing::Available() const
{
    std::lock_guard lock(m_mutex);
    return m_nSize;
}

void CByteRing::MarkChipLoss()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_nLoss == LOSS::None)
            m_nLoss = LOSS::Chip;
    }
    m_cvData.notify_all();
}

bool CByteRing::Overflowed() const
{
    std::lock_guard lock(m_mutex);
    return m_nLoss != LOSS::None;
}

CByteRing::LOSS CByteRing::Loss() const
{
    std::lock_guard lock(m_mutex);
    return m_nLoss;
}

std::uint64_t CByteRing::DroppedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_nDropped;
}

void CByteRing::Clear()
{
    std::lock_guard lock(m_mutex);
    m_nHead = 0;
    m_nSize = 0;
    m_nLoss = LOSS::None;
    // The fault flag survives a Clear, so a channel whose producer has stopped stays faulted.
    m_nDropped = 0;
}

void CByteRing::SetFault()
{
    {
        std::lock_guard lock(m_mutex);
        m_bFaulted = true;
    }
    m_cvData.notify_all();
}

bool CByteRing::Faulted() const
{
    std::lock_guard lock(m_mutex);
    return m_bFaulted;
}

}  // namespace d2xx
