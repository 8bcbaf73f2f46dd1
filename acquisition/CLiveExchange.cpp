#include "acquisition/CLiveExchange.h"

void CLiveExchange::Reset()
{
    for (LIVEBLOCK& slot : m_slots)
        slot = LIVEBLOCK();
    m_nBack = 0;
    m_nFront = 1;
    m_nSpare.store(2, std::memory_order_release);
}

void CLiveExchange::Publish()
{
    // Release makes the slot's contents visible with the index; acquire gets back a slot
    // the GUI has let go of.
    const unsigned nOld = m_nSpare.exchange(static_cast<unsigned>(m_nBack) | kFresh, std::memory_order_acq_rel);
    m_nBack = static_cast<int>(nOld & ~kFresh);
}

bool CLiveExchange::Take()
{
    if (!(m_nSpare.load(std::memory_order_relaxed) & kFresh))
        return false;
    const unsigned nOld = m_nSpare.exchange(static_cast<unsigned>(m_nFront), std::memory_order_acq_rel);
    m_nFront = static_cast<int>(nOld & ~kFresh);
    return true;
}
