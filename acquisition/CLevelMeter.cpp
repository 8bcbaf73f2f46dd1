#include "acquisition/CLevelMeter.h"

#include "acquisition/CLiveExchange.h"

#include <algorithm>
#include <cmath>

namespace acq {

double PeakDbfs(int nPeak)
{
    if (nPeak <= 0)
        return kFloorDb;
    return std::max(kFloorDb, 20.0 * std::log10(static_cast<double>(nPeak) / kFullScale));
}

QString FormatDbfs(double dDb)
{
    if (dDb <= kFloorDb)
        return QStringLiteral("-inf dBFS");
    return QStringLiteral("%1 dBFS").arg(dDb, 0, 'f', 1);
}

}  // namespace acq

void CLevelMeter::Reset()
{
    *this = CLevelMeter();
}

void CLevelMeter::Update(int nWindowPeak, long long nClips)
{
    m_dPeakDb = acq::PeakDbfs(nWindowPeak);
    if (m_dPeakDb >= m_dHeldDb) {
        m_dHeldDb = m_dPeakDb;
        m_nHoldLeft = kHoldTicks;
    } else if (m_nHoldLeft > 0) {
        --m_nHoldLeft;
    } else {
        m_dHeldDb = std::max(m_dPeakDb, m_dHeldDb - kFallDbPerTick);
    }
    m_bClip = m_bClip || nClips > 0;
}
