// The real form in the window on the simulated box: closing the window during a recording
// stops it and leaves a finished file; the metadata beside each recording, the disk-space
// check before a run and the warning in the status bar while it fills the disk.
#include "ShellFixture.h"

#include "acquisition/RunMetadata.h"
#include "app/CMainFrame.h"
#include "platform/file/DiskSpace.h"
#include "res/Resource.h"
#include "ui/CVadelView.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QtEndian>

#include <atomic>

// The window with its real form on the simulated box at full speed.
static CVadelView* StartWindow(CShellFixture& fixture)
{
    fixture.m_pApp = std::make_unique<CVadelApp>();
    if (!fixture.m_pApp->InitInstance({"vadel", "--simulate=fast"}))
        return nullptr;
    return qobject_cast<CVadelView*>(fixture.m_pApp->GetMainWnd()->GetActiveView());
}

class ShellRecordingTest : public QObject {
    Q_OBJECT

private slots:
    void closingDuringARecordingFinishesTheFile()
    {
        CShellFixture fixture;
        CVadelView* pView = StartWindow(fixture);
        QVERIFY(pView);
        CMainFrame* pFrame = fixture.m_pApp->GetMainWnd();

        std::atomic<int> nBlocks{0};
        pView->Acquisition().SetBlockObserver([&nBlocks](int) { ++nBlocks; });
        const QString strFile = fixture.m_filesDir.filePath(QStringLiteral("closed.wav"));
        qobject_cast<QLineEdit*>(pView->GetDlgItem(res::IDC_OUTPUT_FILE))->setText(strFile);
        qobject_cast<QLineEdit*>(pView->GetDlgItem(res::IDC_TIME))->setText(QStringLiteral("1500"));
        qobject_cast<QPushButton*>(pView->GetDlgItem(res::IDC_START))->click();
        QVERIFY(fixture.m_strMessages.isEmpty());
        QTRY_VERIFY(nBlocks.load() >= 4);

        pFrame->close();
        QVERIFY(!pView->Acquisition().IsRunActive());

        QFile file(strFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(44);
        QCOMPARE(header.left(4), QByteArray("RIFF"));
        QCOMPARE(header.mid(36, 4), QByteArray("data"));
        const quint32 dwDataBytes = qFromLittleEndian<quint32>(header.constData() + 40);
        constexpr quint32 kBlockBytes = 256 * 6 * 2;
        QVERIFY(dwDataBytes >= 4 * kBlockBytes);
        QCOMPARE(dwDataBytes % kBlockBytes, 0u);
        QVERIFY(44 + qint64(dwDataBytes) <= file.size());
        meta::RUNMETADATA m;
        QString strError;
        QVERIFY(meta::ReadMetadata(strFile, m, strError));
        QCOMPARE(m.strEndedBy, QStringLiteral("signal"));
        QCOMPARE(m.nRecordedBlocks * 12 * 256, qint64(dwDataBytes));
        fixture.Stop();
    }

    void diskSpaceIsCheckedBeforeAndWatchedDuringARun()
    {
        CShellFixture fixture;
        CVadelView* pView = StartWindow(fixture);
        QVERIFY(pView);
        CMainFrame* pFrame = fixture.m_pApp->GetMainWnd();
        const QString strFile = fixture.m_filesDir.filePath(QStringLiteral("disk.wav"));
        qobject_cast<QLineEdit*>(pView->GetDlgItem(res::IDC_OUTPUT_FILE))->setText(strFile);
        auto* pStart = qobject_cast<QPushButton*>(pView->GetDlgItem(res::IDC_START));

        // Room for the run when it starts, then the disk fills behind it.
        std::atomic<int> nCalls{0};
        platform::SetFreeDiskSpaceHook([&nCalls](const std::string&) {
            return std::optional<std::uint64_t>(nCalls++ == 0 ? 1'000'000'000 : 1000);
        });
        pStart->click();
        QTRY_VERIFY(!pView->Acquisition().IsRunActive());
        QVERIFY(fixture.m_strMessages.isEmpty());
        auto* pWarning = pFrame->statusBar()->findChild<QLabel*>(QStringLiteral("statusDisk"));
        QVERIFY(pWarning);
        QVERIFY(pWarning->text().startsWith(QStringLiteral("Disk space is running out: the rest of the recording needs ")));
        meta::RUNMETADATA m;
        QString strError;
        QVERIFY(meta::ReadMetadata(strFile, m, strError));
        QCOMPARE(m.strState, QStringLiteral("finished"));
        QCOMPARE(m.strEndedBy, QStringLiteral("planned"));
        QCOMPARE(m.nRecordedBlocks, 122);

        // A run that cannot fit does not start, and the last recording stays as it was.
        const qint64 nSize = QFileInfo(strFile).size();
        platform::SetFreeDiskSpaceHook([](const std::string&) { return std::optional<std::uint64_t>(1000); });
        pStart->click();
        platform::SetFreeDiskSpaceHook(nullptr);
        QVERIFY(!pView->Acquisition().IsRunActive());
        QCOMPARE(fixture.m_strMessages.size(), 1);
        QVERIFY(fixture.m_strMessages[0].startsWith(QStringLiteral("Not enough disk space for this recording: it needs ")));
        QCOMPARE(QFileInfo(strFile).size(), nSize);
        QVERIFY(pStart->isEnabled());
        fixture.Stop();
    }
};

QTEST_MAIN(ShellRecordingTest)
#include "ShellRecordingTest.moc"
