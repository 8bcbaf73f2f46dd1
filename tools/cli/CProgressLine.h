#pragma once
// The recording's progress on stderr: on a terminal two lines redrawn in place (the bar with
// time, sensors and data accounting; the channels' levels), otherwise a line every 10 s of
// recording.
#include <QString>
#include <QTextStream>

namespace cli {

struct PROGRESSFIGURES {
    int nPos = 0;        // block position and range upper end as the progress bar has them
    int nUpper = 0;
    QString strElapsed;  // the texts the form shows
    QString strSensor1;
    QString strSensor2;
    QString strRun;      // data accounting
    QString strLevels;   // the channels' levels
};

class CProgressLine {
public:
    // nColumns: the terminal's width; longer lines are cut, so the bar can redraw itself
    // (0: unknown, nothing cut).
    CProgressLine(QTextStream& err, bool bTerminal, int nTime, int nColumns = 0);

    void Show(const PROGRESSFIGURES& figures);
    // A line of its own; a bar on the terminal is drawn again below it at the next Show.
    void Warn(const QString& strText);
    // Ends a bar so what follows starts on a line of its own.
    void Done();

private:
    QTextStream& m_err;
    bool m_bTerminal;
    int m_nTime;
    int m_nColumns;
    QString m_strTotal;
    int m_nLastPos = 0;
    int m_nLastTen = 0;  // tens of seconds already reported
    bool m_bDrawn = false;
};

}  // namespace cli
