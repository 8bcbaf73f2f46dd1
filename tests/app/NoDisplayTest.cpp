// vadel started where no display can be reached: one line that says so and names what works
// without one, instead of the toolkit's abort.
#include "app/NoDisplay.h"

#include <QProcess>
#include <QTest>

class NoDisplayTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the environment entries to add, the arguments to pass and the reason the
    // single error line must carry.
    void SaysSoInOneLine_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no DISPLAY") << QStringList{} << QStringList{"--simulate"} << "no display: DISPLAY is not set";
        // Asking for X11 explicitly without DISPLAY gives the same reason as not asking at all.
        QTest::newRow("X11 asked for, no DISPLAY")
            << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{} << "no display: DISPLAY is not set";
        // No X server listens on a display number this high.
        QTest::newRow("DISPLAY unreachable")
            << QStringList{"DISPLAY=:987654"} << QStringList{"x.wav"} << "the display :987654 could not be opened";
        // A -platform argument naming an unknown window system is reported by that name, even with
        // DISPLAY set.
        QTest::newRow("window system from the command line")
            << QStringList{"DISPLAY=:987654"} << QStringList{"-platform", "nosuch"}
            << "the window system \"nosuch\" could not be started";
    }
    void SaysSoInOneLine()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, args);
        QFETCH(QString, reason);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Display and platform variables inherited from the test's own environment are removed
        // first, so only each row's entries decide what vadel sees.
        for (const char* pszName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "VADEL_SIMULATE"})
            env.remove(QString::fromLatin1(pszName));
        for (const QString& strSetting : environment)
            env.insert(strSetting.section('=', 0, 0), strSetting.section('=', 1));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VADEL_PATH), args);
        // A timeout of -1 waits with no time limit.
        QVERIFY(process.waitForFinished(-1));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // The process must exit normally with kExitNoDisplay, not crash.
        QCOMPARE(process.exitCode(), kExitNoDisplay);
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()),
                 "vadel: " + reason +
                     ". Without a display, use vadel-cli, or start vadel with QT_QPA_PLATFORM=offscreen (no picture) "
                     "or QT_QPA_PLATFORM=vnc (seen with a VNC viewer).\n");
        // Nothing goes to standard output; the message above is the whole of standard error.
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(NoDisplayTest)
#include "NoDisplayTest.moc"
