// The box in the window: the status bar names it and the back end, a click chooses it, and
// the choice is kept; --device chooses for one run only. On the simulated box with another
// chip ahead of it.
#include "ShellFixture.h"

#include "app/CMainFrame.h"
#include "res/Resource.h"
#include "ui/CBoxChooser.h"
#include "ui/CVadelView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

class ShellBoxTest : public QObject {
    Q_OBJECT

    static QToolButton* BoxPane(CMainFrame* pFrame)
    {
        // The box pane is found by its object name among the status bar's children.
        return pFrame->statusBar()->findChild<QToolButton*>(QStringLiteral("statusBox"));
    }
    static QString Field(CVadelView* pView, int nId)
    {
        // The control with this id is taken to be a QLineEdit.
        return qobject_cast<QLineEdit*>(pView->GetDlgItem(nId))->text();
    }
    static void Go(CVadelView* pView) { qobject_cast<QPushButton*>(pView->GetDlgItem(res::IDC_GO))->click(); }

private slots:
    void theStatusBarShowsTheBoxAndAClickChoosesIt()
    {
        CShellFixture fixture;
        fixture.m_pApp = std::make_unique<CVadelApp>();
        // --simulate=fast,other puts another chip ahead of the simulated box, so the first chip
        // found is not the box.
        QVERIFY(fixture.m_pApp->InitInstance({"vadel", "--simulate=fast,other"}));
        CMainFrame* pFrame = fixture.m_pApp->GetMainWnd();
        auto* pView = qobject_cast<CVadelView*>(pFrame->GetActiveView());
        QVERIFY(pView && BoxPane(pFrame));
        // Before any exchange, no device has been chosen: the pane names only the first chip found
        // and the back end.
        QCOMPARE(BoxPane(pFrame)->text(), QStringLiteral("Box: the first chip found via simulated"));

        // The first chip is not the box: the exchange fails and the status bar says why.
        Go(pView);
        // The failed exchange with the wrong chip shows exactly one message.
        QCOMPARE(fixture.m_strMessages, QStringList{"Serial port exception"});
        QCOMPARE(BoxPane(pFrame)->text(),
                 QStringLiteral("Box: FT000001 \"Dual RS232-HS\" via simulated (first of 2 chips)"));
        auto* pWarning = pFrame->statusBar()->findChild<QLabel*>(QStringLiteral("statusBoxNote"));
        // A separate note in the status bar names the other chip that is present.
        QVERIFY(pWarning && pWarning->text().contains(QStringLiteral("another chip is present: VDL0001")));

        QStringList listed;
        // The hook takes the place of running the dialog: it records the listed devices, selects
        // the second one, and accepts only if that one is VDL0001.
        const CBoxChooser::RUNHOOK previous = CBoxChooser::SetRunHook([&listed](CBoxChooser& dlg) {
            for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i)
                listed << dlg.List()->topLevelItem(i)->text(0);
            dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
            return dlg.Choice() == QStringLiteral("VDL0001") ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        BoxPane(pFrame)->click();
        // SetRunHook returned the previous hook; putting it back right after the click lets later
        // dialogs run normally.
        CBoxChooser::SetRunHook(previous);
        QCOMPARE(listed, (QStringList{"FT000001", "VDL0001"}));
        // Until the next exchange, the pane shows only the chosen name, in quotes.
        QCOMPARE(BoxPane(pFrame)->text(), QStringLiteral("Box: \"VDL0001\" via simulated"));

        Go(pView);
        // Still one message, so the exchange with the chosen box succeeded.
        QCOMPARE(fixture.m_strMessages.size(), 1);
        // The successful exchange fills in the board temperature reported by the simulated box.
        QCOMPARE(Field(pView, res::IDC_BOARD_TEMP), QStringLiteral("25.0 C"));
        QCOMPARE(BoxPane(pFrame)->text(), QStringLiteral("Box: VDL0001 \"Vadel Sim\" via simulated"));

        fixture.Stop();
        // After Stop, the device chosen by the click is found saved in the settings.
        QCOMPARE(
            QSettings(QStringLiteral("Tirbo"), QStringLiteral("Vadel")).value(QStringLiteral("Box/Device")).toString(),
            QStringLiteral("VDL0001"));
    }

    void theCommandLineChoosesForOneRunOnly()
    {
        CShellFixture fixture;
        // A different device is stored beforehand, so the effect of the option can be told apart
        // from it.
        QSettings(QStringLiteral("Tirbo"), QStringLiteral("Vadel"))
            .setValue(QStringLiteral("Box/Device"), QStringLiteral("FT000001"));
        fixture.m_pApp = std::make_unique<CVadelApp>();
        QVERIFY(fixture.m_pApp->InitInstance({"vadel", "--simulate=fast,other", "--device", "VDL0001"}));
        CMainFrame* pFrame = fixture.m_pApp->GetMainWnd();
        auto* pView = qobject_cast<CVadelView*>(pFrame->GetActiveView());
        Go(pView);
        // The option's VDL0001 is used, so the exchange succeeds with no message.
        QVERIFY(fixture.m_strMessages.isEmpty());
        QCOMPARE(BoxPane(pFrame)->text(), QStringLiteral("Box: VDL0001 \"Vadel Sim\" via simulated"));
        fixture.Stop();
        // The stored device is still FT000001 after the run, so the option was not saved.
        QCOMPARE(
            QSettings(QStringLiteral("Tirbo"), QStringLiteral("Vadel")).value(QStringLiteral("Box/Device")).toString(),
            QStringLiteral("FT000001"));
    }
};

QTEST_MAIN(ShellBoxTest)
#include "ShellBoxTest.moc"
