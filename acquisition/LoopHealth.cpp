// Loop faults, and how the form shows them: the sensor field marked and the status bar told.
#include "acquisition/LoopHealth.h"

#include "acquisition/CAcquisition.h"
#include "acquisition/SensorConversions.h"
#include "res/Resource.h"

namespace acq {

LOOPFAULT JudgeLoop(double dMilliamps)
{
    // The word nearest a limit stands for it: 3.6 mA reads back as 3.60004 mA.
    constexpr double kHalfWord = 24.3 / 65536 / 2;
    if (dMilliamps <= kOpenLoopMilliamps + kHalfWord)
        return LOOPFAULT::Open;
    if (dMilliamps >= kShortLoopMilliamps - kHalfWord)
        return LOOPFAULT::Short;
    return LOOPFAULT::None;
}

QString LoopFaultText(unsigned nRaw)
{
    const double dMilliamps = LoopCurrent(nRaw);
    const QString strCurrent = QString::asprintf("%0.1f mA", dMilliamps);
    switch (JudgeLoop(dMilliamps)) {
    case LOOPFAULT::Open: return QStringLiteral("open loop: ") + strCurrent;
    case LOOPFAULT::Short: return QStringLiteral("short circuit: ") + strCurrent;
    case LOOPFAULT::None: break;
    }
    return QString();
}

}  // namespace acq

void CAcquisition::ShowLoopHealth(const bool (&bFromBox)[2], const unsigned (&nRaw)[2])
{
    QStringList warnings;
    for (int k = 0; k < 2; ++k) {
        const QString strFault = bFromBox[k] ? acq::LoopFaultText(nRaw[k]) : QString();
        m_host.SetFieldFault(k == 0 ? res::IDC_SENSOR1 : res::IDC_SENSOR2, strFault);
        if (!strFault.isEmpty())
            warnings << QStringLiteral("Loop %1: %2").arg(k + 1).arg(strFault);
    }
    const QString strWarning = warnings.join(QStringLiteral("; "));
    if (strWarning != m_strLoopWarning) {
        m_strLoopWarning = strWarning;
        m_host.SetStatusText(STATUSPANE::Warning, strWarning);
    }
}
