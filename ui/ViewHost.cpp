/*
 * Adapts the acquisition core's host calls to a CVadelView. Controls are looked up by resource id
 * and skipped silently when absent or not of the expected kind. Progress goes to the view's bar
 * and its elapsed-time overlay, message boxes carry the application title, and status text goes to
 * panes on the frame window's status bar. Pane widgets are made on first need and found again by
 * object name, so no pointers to them are kept. PostRunEnded hands the end of a run to the view's
 * thread through a queued call.
 */
#include "ui/ViewHost.h"

#include "platform/forms/ResourceText.h"

#include "platform/forms/MessageBox.h"
#include "res/StringTable.h"
#include "res/Resource.h"
#include "ui/CElapsedProgressBar.h"
#include "ui/CVadelView.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaObject>
#include <QStatusBar>
#include <QToolButton>

bool CViewHost::UpdateData(bool bSaveAndValidate)
{
    // Converts to and from the view's TRUE/FALSE form; any nonzero result counts as success.
    return m_view.UpdateData(bSaveAndValidate ? TRUE : FALSE) != FALSE;
}

void CViewHost::MessageBox(const QString& strText)
{
    platform::MessageBox(&m_view, strText, LoadResourceString(res::IDS_APP_TITLE));
}

void CViewHost::EnableControl(int nId, bool bEnable)
{
    if (QWidget* pControl = m_view.GetDlgItem(nId))
        pControl->setEnabled(bEnable);
}

void CViewHost::SetControlText(int nId, const QString& strText)
{
    // The timer sets the sensor texts five times a second: an unchanged one costs no repaint.
    auto* pEdit = qobject_cast<QLineEdit*>(m_view.GetDlgItem(nId));
    if (pEdit && pEdit->text() != strText)
        pEdit->setText(strText);
}

void CViewHost::SetProgressRange(int nLower, int nUpper) { m_view.m_Progress.SetRange32(nLower, nUpper); }

void CViewHost::SetProgressPos(int nPos)
{
    // The time written for the last position goes even when the position stays (a run
    // that ends at its first block would leave "0:00" on the idle bar).
    if (CElapsedProgressBar* pBar = m_view.GetProgressBar())
        pBar->SetElapsedText(QString());
    m_view.m_Progress.SetPos(nPos);
}

int CViewHost::GetProgressUpper()
{
    int nLower = 0;
    int nUpper = 0;
    // Only the upper bound is wanted; the lower one is read and dropped.
    m_view.m_Progress.GetRange(nLower, nUpper);
    return nUpper;
}

void CViewHost::DrawProgressText(const QString& strText)
{
    if (CElapsedProgressBar* pBar = m_view.GetProgressBar())
        pBar->SetElapsedText(strText);
}

void CViewHost::Invalidate() { m_view.Invalidate(); }

void CViewHost::InvalidatePlot() { m_view.InvalidatePlot(); }

void CViewHost::SetFieldFault(int nId, const QString& strFault)
{
    auto* pEdit = qobject_cast<QLineEdit*>(m_view.GetDlgItem(nId));
    // Setting the same fault text again returns here, so the palette is left untouched.
    if (!pEdit || pEdit->toolTip() == strFault)
        return;
    pEdit->setToolTip(strFault);
    if (strFault.isEmpty()) {
        // An empty fault restores the default palette, removing the red colours.
        pEdit->setPalette(QPalette());
        return;
    }
    QPalette palette = pEdit->palette();
    palette.setColor(QPalette::Base, QColor(255, 190, 190));
    palette.setColor(QPalette::Text, QColor(140, 0, 0));
    pEdit->setPalette(palette);
}

void CViewHost::SetStatusText(STATUSPANE nPane, const QString& strText)
{
    auto* pFrame = qobject_cast<QMainWindow*>(m_view.window());
    if (!pFrame)
        return;
    // Indexed by the STATUSPANE value, so entries must stay in the enum's order; the names let
    // later calls find existing panes with findChild.
    static const char* const kNames[] = {"statusBox", "statusRun", "statusWarning", "statusDisk", "statusBoxNote"};
    const QString strName = QString::fromLatin1(kNames[static_cast<int>(nPane)]);
    QStatusBar* pBar = pFrame->statusBar();
    // The box pane is a flat button: clicking it chooses the box.
    if (nPane == STATUSPANE::Box) {
        auto* pButton = pBar->findChild<QToolButton*>(strName);
        if (!pButton) {
            pButton = new QToolButton(pBar);
            pButton->setObjectName(strName);
            pButton->setAutoRaise(true);
            pButton->setToolTip(QStringLiteral("Choose the box Vadel talks to"));
            // The view is the connection's context object, so the connection goes away with the
            // view.
            QObject::connect(pButton, &QToolButton::clicked, &m_view, [pView = &m_view] { pView->OnChooseBox(); });
            pBar->addPermanentWidget(pButton);
        }
        // A tool button reads a single '&' as a mnemonic marker, so each one is doubled to show
        // literally; an empty text shows the placeholder "Box".
        pButton->setText(strText.isEmpty() ? QStringLiteral("Box")
                                           : QString(strText).replace(QLatin1Char('&'), QStringLiteral("&&")));
        return;
    }
    auto* pLabel = pBar->findChild<QLabel*>(strName);
    if (!pLabel) {
        // No label is made just to hold an empty text; an existing label is hidden instead below.
        if (strText.isEmpty())
            return;
        pLabel = new QLabel(pBar);
        pLabel->setObjectName(strName);
        pBar->addPermanentWidget(pLabel);
    }
    pLabel->setText(strText);
    // An empty text hides the pane instead of leaving a blank label on the bar.
    pLabel->setVisible(!strText.isEmpty());
}

void CViewHost::PostRunEnded()
{
    // Queued to the view: dropped with it if the window has gone meanwhile.
    QMetaObject::invokeMethod(&m_view, [pView = &m_view] { pView->OnTimer(); }, Qt::QueuedConnection);
}
