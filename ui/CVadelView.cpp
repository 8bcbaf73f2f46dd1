/*
 * Presents the main form as a scroll area around a CFormCanvas built from a dialog template, with
 * controls bound to CAcquisition fields through data exchange. Command buttons are routed to
 * member handlers, and a periodic timer drives m_acq.OnTimer. The constructor builds the form and
 * wires the commands. OnInitialUpdate then pushes the settings into the controls, shows the box
 * choice, fits the frame and starts the timer, and Shutdown ends a running acquisition. The plot
 * is painted into the canvas's plot rectangle, which the canvas leaves unerased.
 */
#include "ui/CVadelView.h"

#include "platform/forms/ResourceText.h"

#include "acquisition/CaptureBuffers.h"
#include "chart/CapturePlotPng.h"
#include "platform/forms/FileDialog.h"
#include "platform/forms/MessageBox.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "instrument/BoxChoice.h"
#include "ui/CBoxChooser.h"
#include "ui/CElapsedProgressBar.h"
#include "ui/CFormCanvas.h"
#include "ui/CSetupDlg.h"
#include "ui/LivePlot.h"

#include <QAbstractButton>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace {

// Filter in the pipe-separated form handed to GetSaveFileName.
const char* const kOutputFilter = "WAV files (*.wav) |*.wav| All files (*.*) |*.*||";
const char* const kMsgNoTimer = "Can't start update timer";


}  // namespace

// m_host and m_acq reference *this and m_store; the header declares m_store and m_host before
// m_acq, so both exist when m_acq is constructed.
CVadelView::CVadelView(QWidget* pParent)
    : QScrollArea(pParent), m_host(*this), m_acq(m_host, &m_store)
{
    setObjectName(QStringLiteral("formView"));
    BuildForm();
    ConnectCommands();
}

CVadelView::~CVadelView()
{
    // The run must not outlive the controls its end would touch; the acquisition core then
    // saves the settings as it goes.
    Shutdown();
    if (m_nTimerId)
        killTimer(m_nTimerId);
}

void CVadelView::BuildForm()
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);

    // The canvas calls back into Paint and skips erasing PlotRect, which Paint covers wholly.
    m_pCanvas = new CFormCanvas;
    m_pCanvas->SetPainter([this](QPainter& painter, const QRect& client) { Paint(painter, client); });
    m_pCanvas->SetCovered([this] { return PlotRect(); });
    // The factory returns nullptr for every item but IDC_PROGRESS, so the builder makes those
    // controls itself; the progress bar is created here with a 0 to 100 range.
    m_controls = CFormBuilder::Build(res::IDD_VADEL_FORM, m_pCanvas, [this](const res::DLGITEM& item, QWidget* pParent) {
        if (item.nId != res::IDC_PROGRESS)
            return static_cast<QWidget*>(nullptr);
        m_pProgressBar = new CElapsedProgressBar(pParent);
        m_pProgressBar->setRange(0, 100);
        m_pProgressBar->setValue(0);
        return static_cast<QWidget*>(m_pProgressBar);
    });
    // Smaller than the form, the window scrolls; larger, the plot takes the extra room.
    m_pCanvas->setMinimumSize(m_pCanvas->size());
    setWidget(m_pCanvas);
    setFont(m_pCanvas->font());
}

void CVadelView::ConnectCommands()
{
    // Each control id is paired with its handler; ids that are missing or are not buttons are
    // skipped without error.
    const std::pair<int, void (CVadelView::*)()> commands[] = {
        {res::IDC_GO, &CVadelView::OnGo},
        {res::IDC_TEST_ADC, &CVadelView::OnTestAdcData},
        {res::IDC_START, &CVadelView::OnStart},
        {res::IDC_BROWSE, &CVadelView::OnBrowse},
        {res::IDC_SENSOR_SETUP, &CVadelView::OnSensorSetup},
        {res::IDC_STOP, &CVadelView::OnStop},
    };
    for (const auto& [nId, pfnHandler] : commands) {
        if (auto* pButton = qobject_cast<QAbstractButton*>(GetDlgItem(nId)))
            connect(pButton, &QAbstractButton::clicked, this, [this, pfn = pfnHandler] { (this->*pfn)(); });
    }
}

BOOL CVadelView::UpdateData(BOOL bSaveAndValidate)
{
    // TRUE reads the controls into m_acq and validates; FALSE writes m_acq into the controls.
    CDataExchange dx(m_controls, bSaveAndValidate, this);
    return ExecuteDataExchange(dx, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CVadelView::DoDataExchange(CDataExchange* pDX)
{
    CAcquisition& a = m_acq;
    DDX_Text(pDX, res::IDC_BOARD_TEMP, a.m_strBoardTemp);
    DDX_Text(pDX, res::IDC_SENSOR1, a.m_strSensor1);
    DDX_Text(pDX, res::IDC_SENSOR2, a.m_strSensor2);
    // Relies on the six check box ids following IDC_MIC6 in order: i = 0 is the Mic6 box and
    // m_bMic[0].
    for (int i = 0; i < 6; ++i)
        DDX_Check(pDX, res::IDC_MIC6 + i, a.m_bMic[i]);
    DDX_Check(pDX, res::IDC_BUZZER, a.m_bBuzzer);
    DDX_Text(pDX, res::IDC_TIME, a.m_nTime);
    // When saving, a time outside 1 to 1500 refuses the field and UpdateData returns FALSE.
    DDV_MinMaxInt(pDX, a.m_nTime, 1, 1500);
    DDX_Control(pDX, res::IDC_PROGRESS, m_Progress);
    DDX_Text(pDX, res::IDC_OUTPUT_FILE, a.m_strOutputFile);
}

void CVadelView::OnInitialUpdate()
{
    // Pushes the loaded settings into the controls before anything is shown.
    UpdateData(FALSE);
    Invalidate();
    // The box pane first: the frame is fitted around the status bar it is part of.
    m_acq.ShowChoice();
    ResizeParentToFit();

    // A re-initialisation replaces the running timer.
    if (m_nTimerId)
        killTimer(m_nTimerId);
    // Fires every 200 ms; startTimer returns 0 on failure, which the message below reports.
    m_nTimerId = startTimer(kUpdateTimerPeriodMs);
    if (!m_nTimerId)
        platform::MessageBox(this, QString::fromLatin1(kMsgNoTimer), LoadResourceString(res::IDS_APP_TITLE));
}

void CVadelView::OnChooseBox()
{
    // A running acquisition holds the box, so the chooser is not offered then.
    if (m_acq.m_bRunning)
        return;
    const std::optional<std::string> override = box::DeviceOverride();
    // The saved device is shown as the current choice, and any override for this run is named in
    // the dialog.
    CBoxChooser dlg(m_acq.m_strSavedDevice, override ? QString::fromStdString(*override) : QString(), this);
    dlg.SetChips(box::SurveyChips());
    // Run may be answered by a test hook instead of exec.
    if (dlg.Run() != QDialog::Accepted)
        return;
    // The choice is already trimmed; an empty one is passed on as it is.
    m_acq.ChooseDevice(dlg.Choice());
}

void CVadelView::ResizeParentToFit()
{
    // Without a separate top-level window, or when it is maximized or full screen, there is no
    // frame size to fit.
    QWidget* pFrame = window();
    if (pFrame == this || pFrame->isMaximized() || pFrame->isFullScreen())
        return;
    // Activating the layout first gives the view its current geometry before contentsRect is read.
    if (QLayout* pLayout = pFrame->layout())
        pLayout->activate();
    // Shrink only: a frame smaller than the form keeps its size and the form scrolls. The
    // viewport of a frame not yet shown has not followed the layout; the view itself has.
    const QSize available = contentsRect().size();
    QSize needed = m_pCanvas->minimumSize();
    // A narrower view shows a horizontal scroll bar that takes height. Example: available 600×400
    // and needed 700×380 give a needed height of 380 + bar (say 17) = 397, no vertical bar, excess
    // (−100, 3), so the frame loses 3 pixels of height and none of width.
    if (available.width() < needed.width())
        needed.rheight() += horizontalScrollBar()->sizeHint().height();
    if (available.height() < needed.height())
        needed.rwidth() += verticalScrollBar()->sizeHint().width();
    const QSize excess = available - needed;
    const QSize frame = pFrame->size();
    const QSize fitted(frame.width() - std::max(0, excess.width()), frame.height() - std::max(0, excess.height()));
    if (fitted != frame)
        pFrame->resize(fitted);
}

void CVadelView::timerEvent(QTimerEvent* pEvent)
{
    // Only the update timer is handled here; any other timer id goes to the base class.
    if (pEvent->timerId() == m_nTimerId)
        OnTimer();
    else
        QScrollArea::timerEvent(pEvent);
}

void CVadelView::OnBrowse()
{
    platform::SAVEFILEPARAMS params;
    params.strFilter = QString::fromLatin1(kOutputFilter);
    params.strDefExt = QStringLiteral(".wav");
    params.bOverwritePrompt = TRUE;
    QString strPath;
    // Owned by the window, so it stays in front of it and centred on it.
    if (!platform::GetSaveFileName(this, params, strPath))
        return;
    // Written to m_acq first, then pushed into the controls so the path field shows it.
    m_acq.m_strOutputFile = strPath;
    UpdateData(FALSE);
}

void CVadelView::OnSensorSetup()
{
    // The dialog edits copies; m_acq changes only when it closes with OK.
    CSetupDlg dlg(this);
    dlg.m_dSensor1At4mA = m_acq.m_dSensor1At4mA;
    dlg.m_dSensor1At20mA = m_acq.m_dSensor1At20mA;
    dlg.m_dSensor2At4mA = m_acq.m_dSensor2At4mA;
    dlg.m_dSensor2At20mA = m_acq.m_dSensor2At20mA;
    for (int k = 0; k < CSetupDlg::kSignals; ++k)
        dlg.m_strSignalName[k] = m_acq.m_strSignalName[k];
    if (dlg.DoModal() != CDialog::IDOK)
        return;
    m_acq.m_dSensor1At4mA = dlg.m_dSensor1At4mA;
    m_acq.m_dSensor1At20mA = dlg.m_dSensor1At20mA;
    m_acq.m_dSensor2At4mA = dlg.m_dSensor2At4mA;
    m_acq.m_dSensor2At20mA = dlg.m_dSensor2At20mA;
    for (int k = 0; k < CSetupDlg::kSignals; ++k)
        m_acq.m_strSignalName[k] = dlg.m_strSignalName[k];
}

void CVadelView::Invalidate() { m_pCanvas->update(); }

void CVadelView::InvalidatePlot() { m_pCanvas->update(PlotRect()); }

QRect CVadelView::PlotRect() const
{
    // RECT uses exclusive right and bottom edges, so width is right − left: a plot from 200 to 800
    // is 600 wide.
    const RECT r = CapturePlotRect(RECT{0, 0, m_pCanvas->width(), m_pCanvas->height()});
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The plot is drawn into an image through the surface the PNG export uses, and shown: the
// window and the export give the same pixels.
void CVadelView::Paint(QPainter& painter, const QRect& client)
{
    // ChoosePlot picks the live data during a run and the last capture otherwise; m_plotImage is
    // reused as the drawing buffer between paints.
    PLOTSOURCE src;
    ChoosePlot(m_acq, src);
    PaintCapturePlot(painter, m_plotImage, RECT{0, 0, client.width(), client.height()}, src.pCapture, src.nChannels,
                     m_acq.m_nSampleRate, src.extras);
}

void CVadelView::OnDraw(CDC* pDC)
{
    const QRect client = m_pCanvas->rect();
    // QRect's right() is inclusive, so 1 is added: a canvas 800 wide has right() 799 and gives an
    // exclusive right edge of 800.
    const RECT rc{client.left(), client.top(), client.right() + 1, client.bottom() + 1};
    PLOTSOURCE src;
    ChoosePlot(m_acq, src);
    DrawCapturePlot(*pDC, rc, src.pCapture, src.nChannels, m_acq.m_nSampleRate, src.extras);
}

void CVadelView::Shutdown()
{
    // Nothing to do without an active run, so the controls are not reset then.
    if (!m_acq.IsRunActive())
        return;
    m_acq.Shutdown();
    ShowIdleControls();
    Invalidate();
}

void CVadelView::ShowIdleControls()
{
    // Back in the idle state: the commands that start work are enabled, Stop is disabled and the
    // progress bar is cleared.
    for (int nId : {res::IDC_GO, res::IDC_TEST_ADC, res::IDC_START, res::IDC_SENSOR_SETUP}) {
        if (QWidget* p = GetDlgItem(nId))
            p->setEnabled(true);
    }
    if (QWidget* p = GetDlgItem(res::IDC_STOP))
        p->setEnabled(false);
    m_pProgressBar->SetElapsedText(QString());
    m_Progress.SetPos(0);
}
