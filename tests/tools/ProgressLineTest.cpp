// vadel-cli record's progress on stderr, in process: the two-line bar redrawn in place and cut
// to the terminal's width, a warning on a line of its own, and a line per 10 s otherwise.
#include "tools/cli/CProgressLine.h"

#include <gtest/gtest.h>

#include <QStringList>

using cli::CProgressLine;
using cli::PROGRESSFIGURES;

namespace {

PROGRESSFIGURES Figures(int nPos, const QString& strLevels)
{
    return {nPos, 1220, QStringLiteral("0:05"), QStringLiteral("0.5 bar"), QStringLiteral("0.3 C"),
            QStringLiteral("Blocks 610 of 611, 0 bytes lost"), strLevels};
}

// The text a terminal shows on its lines once the escapes are taken out.
QStringList Printed(QString str)
{
    for (const char* pszEscape : {"\x1b[K", "\x1b[1A", "\x1b[J", "\r"})
        str.remove(QString::fromLatin1(pszEscape));
    return str.split('\n');
}

}  // namespace

TEST(ProgressLine, TerminalBarRedrawsInPlaceCutToTheWidth)
{
    QString strOut;
    QTextStream err(&strOut);
    CProgressLine progress(err, true, 10, 40);
    const QString strLevels = QStringLiteral("Levels (dBFS): Mic6 -18.3  Mic5 -12.2  Mic4 -8.7  Mic3 -6.2");
    progress.Show(Figures(610, strLevels));
    QStringList lines = Printed(strOut);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("[###############...............] 0:05"));
    EXPECT_EQ(lines[0].size(), 39);
    EXPECT_EQ(lines[1], strLevels.left(39));

    // The next state goes back up to the bar's line; a warning erases both lines first.
    strOut.clear();
    progress.Show(Figures(700, strLevels));
    EXPECT_TRUE(strOut.startsWith("\r\x1b[1A["));
    strOut.clear();
    progress.Warn(QStringLiteral("Warning: loop 1: open loop: 0.0 mA"));
    EXPECT_EQ(strOut, "\r\x1b[1A\x1b[JWarning: loop 1: open loop: 0.0 mA\n");
    strOut.clear();
    progress.Show(Figures(800, strLevels));
    EXPECT_TRUE(strOut.startsWith("\r[")) << "drawn afresh below the warning";
    strOut.clear();
    progress.Done();
    EXPECT_EQ(strOut, "\n");
}

TEST(ProgressLine, WithoutATerminalALineEveryTenSecondsUncut)
{
    QString strOut;
    QTextStream err(&strOut);
    CProgressLine progress(err, false, 30, 40);
    const QString strLevels = QStringLiteral("Levels (dBFS): Mic1 -2.7");
    // 1220 blocks stand for 30 s here: 407 is 10 s.
    for (int nPos : {100, 406, 407, 500, 813, 814})
        progress.Show(Figures(nPos, strLevels));
    const QStringList lines = strOut.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "0:05 of 0:30  Sensor 1: 0.5 bar  Sensor 2: 0.3 C  Blocks 610 of 611, 0 bytes lost  "
                        "Levels (dBFS): Mic1 -2.7");
}
