/*
 * Runs one channel's receive side. Line bytes enter the FIFO, and Pump packs them behind two
 * status bytes into the URBs waiting in submission order. Line errors gathered in the meantime go
 * out in the next packet and are then cleared.
 */
#include "tools/emu/CEmuInterface.h"

#include <algorithm>

namespace emu {

void CEmuInterface::Receive(const std::uint8_t* pBytes, std::size_t nBytes)
{
    // Bytes that do not fit in the FIFO are dropped and counted as an overrun.
    const std::size_t nTaken = std::min(nBytes, FifoFree());
    m_fifo.insert(m_fifo.end(), pBytes, pBytes + nTaken);
    if (nTaken < nBytes)
        Lose(nBytes - nTaken, kLineOverrun);
}

void CEmuInterface::Lose(std::size_t nBytes, std::uint8_t nWhy)
{
    if (nBytes == 0)
        return;
    // An overrun is counted once per report; further losses before the next packet only add bytes.
    if (nWhy == kLineOverrun && !(m_nErrors & kLineOverrun))
        ++m_nOverruns;
    m_nErrors = static_cast<std::uint8_t>(m_nErrors | nWhy);
    m_nLost += static_cast<long long>(nBytes);
}

bool CEmuInterface::Remove(INURB* pUrb)
{
    const auto it = std::find(m_pending.begin(), m_pending.end(), pUrb);
    if (it == m_pending.end())
        return false;
    m_pending.erase(it);
    return true;
}

int CEmuInterface::Pump(std::int64_t nNow, std::vector<INURB*>& completed)
{
    int nPackets = 0;
    while (!m_pending.empty()) {
        INURB* pUrb = m_pending.front();
        const int nRoom = pUrb->nLength - pUrb->nActual;
        if (nRoom < 2) {  // no room even for the status bytes
            m_pending.pop_front();
            completed.push_back(pUrb);
            continue;
        }
        // A packet cut to an URB's last bytes is a short one to the host.
        const int nPacket = std::min(m_nPacket, nRoom);
        // Payload of a full packet; e.g. 64-byte packets carry 62 data bytes.
        const std::size_t nFull = static_cast<std::size_t>(nPacket - 2);
        const bool bData = m_fifo.size() >= nFull;
        // Measured from the last packet sent, so at the 16 ms default a quiet channel sends a
        // status-only packet every 16 ms.
        const bool bLatencyOut = nNow - m_nLastSent >= static_cast<std::int64_t>(m_nLatencyMs) * 1000;
        if (!bData && !bLatencyOut)
            break;
        const bool bShort = nPacket < m_nPacket || !bData;
        SendPacket(pUrb, std::min(nFull, m_fifo.size()), bShort, nNow);
        ++nPackets;
        if (bShort || pUrb->nActual >= pUrb->nLength) {
            m_pending.pop_front();
            completed.push_back(pUrb);
        }
    }
    return nPackets;
}

void CEmuInterface::SendPacket(INURB* pUrb, std::size_t nPayload, bool bShort, std::int64_t nNow)
{
    std::uint8_t* p = pUrb->pData + pUrb->nActual;
    p[0] = m_nModem;
    p[1] = Line();
    std::copy_n(m_fifo.begin(), nPayload, p + 2);
    m_fifo.erase(m_fifo.begin(), m_fifo.begin() + static_cast<std::ptrdiff_t>(nPayload));
    pUrb->nActual += static_cast<int>(2 + nPayload);
    m_nToHost += static_cast<long long>(nPayload);
    // Errors shown in this packet are cleared, so the next packet shows only new ones.
    m_nErrors = 0;
    if (bShort && pUrb->bShortNotOk && pUrb->nActual < pUrb->nLength)
        pUrb->nStatus = -121;  // EREMOTEIO
    // Restarts the latency timer.
    m_nLastSent = nNow;
}

void CEmuInterface::FailAll(int nErrno, std::vector<INURB*>& completed)
{
    for (INURB* pUrb : m_pending) {
        pUrb->nStatus = -nErrno;
        completed.push_back(pUrb);
    }
    m_pending.clear();
}

void CEmuInterface::Purge()
{
    // Purge clears the pending error bits too but leaves the waiting URBs alone.
    m_fifo.clear();
    m_nErrors = 0;
}

}  // namespace emu
