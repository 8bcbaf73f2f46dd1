/*
 * dBFS conversion and formatting for the meters, and the per-tick meter state that CLevelMeter
 * advances from a window peak and a clip count.
 */
#include "acquisition/CLevelMeter.h"

#include "acquisition/CLiveExchange.h"

#include <algorithm>
#include <cmath>

namespace acq {

double Dbfs(double dCounts)
{
    if (dCounts <= 0)
        return kFloorDb;
    // For example, 16384 counts gives 20 log10(0.5), about -6.0; very small levels are clamped to
    // -96.
    return std::max(kFloorDb, 20.0 * std::log10(dCounts / kFullScale));
}

QString FormatDb(double dDb)
{
    return dDb <= kFloorDb ? QStringLiteral("-inf") : QString::number(dDb, 'f', 1);
}

QString FormatDbfs(double dDb)
{
    return FormatDb(dDb) + QStringLiteral(" dBFS");
}

}  // namespace acq

void CLevelMeter::Reset()
{
    *this = CLevelMeter();
}

void CLevelMeter::Update(int nWindowPeak, long long nClips)
{
    m_dPeakDb = acq::PeakDbfs(nWindowPeak);
    // A peak at or above the held value refills the hold. After 15 ticks without one, the held
    // value falls 4 dB per tick but never below the current peak.
    if (m_dPeakDb >= m_dHeldDb) {
        m_dHeldDb = m_dPeakDb;
        m_nHoldLeft = kHoldTicks;
    } else if (m_nHoldLeft > 0) {
        --m_nHoldLeft;
    } else {
        m_dHeldDb = std::max(m_dPeakDb, m_dHeldDb - kFallDbPerTick);
    }
    // Sticky: once set, only Reset clears it.
    m_bClip = m_bClip || nClips > 0;
}
