#include "tools/cli/CProgressLine.h"

#include "acquisition/SensorConversions.h"

#include <algorithm>

namespace cli {

namespace {
constexpr int kBarWidth = 30;
const char* const kEraseLine = "\x1b[K";
const char* const kUpOneLine = "\x1b[1A";
}  // namespace

CProgressLine::CProgressLine(QTextStream& err, bool bTerminal, int nTime, int nColumns)
    : m_err(err), m_bTerminal(bTerminal), m_nTime(nTime), m_nColumns(nColumns),
      m_strTotal(acq::FormatElapsed(1, nTime, 1))
{
}

void CProgressLine::Show(const PROGRESSFIGURES& f)
{
    // The block counter returns to 0 while the file is being finished: keep the last state.
    if (f.nPos == 0 && m_nLastPos > 0)
        return;
    m_nLastPos = f.nPos;
    const QString strStatus = QStringLiteral("%1 of %2  Sensor 1: %3  Sensor 2: %4  %5")
                                  .arg(f.strElapsed, m_strTotal, f.strSensor1, f.strSensor2, f.strRun);
    if (m_bTerminal) {
        const int nFilled = f.nUpper > 0 ? std::clamp(static_cast<int>(static_cast<long long>(f.nPos) * kBarWidth / f.nUpper), 0, kBarWidth) : 0;
        // Back to the start of the bar's line; each line erases what a longer one left.
        m_err << "\r";
        if (m_bDrawn)
            m_err << kUpOneLine;
        // A line that wrapped would leave the cursor lower than the bar's start.
        auto fit = [this](const QString& str) { return m_nColumns > 1 ? str.left(m_nColumns - 1) : str; };
        const QString strBar = QStringLiteral("[%1%2] ").arg(QString(nFilled, QLatin1Char('#')),
                                                             QString(kBarWidth - nFilled, QLatin1Char('.')));
        m_err << fit(strBar + strStatus) << kEraseLine << "\n" << fit(f.strLevels) << kEraseLine;
        m_err.flush();
        m_bDrawn = true;
        return;
    }
    const long long nSeconds = f.nUpper > 0 ? static_cast<long long>(f.nPos) * m_nTime / f.nUpper : 0;
    const int nTen = static_cast<int>(nSeconds / 10);
    if (nTen <= m_nLastTen)
        return;
    m_nLastTen = nTen;
    m_err << strStatus << "  " << f.strLevels << "\n";
    m_err.flush();
}

void CProgressLine::Warn(const QString& strText)
{
    if (m_bTerminal && m_bDrawn) {
        m_err << "\r" << kUpOneLine << "\x1b[J";  // both lines of the bar erased
        m_bDrawn = false;
    }
    m_err << strText << "\n";
    m_err.flush();
}

void CProgressLine::Done()
{
    if (m_bTerminal && m_bDrawn) {
        m_err << "\n";
        m_err.flush();
    }
    m_bDrawn = false;
}

}  // namespace cli
