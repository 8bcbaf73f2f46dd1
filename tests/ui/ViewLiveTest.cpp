// The plot area while a recording runs: the newest block and a level meter per channel,
// refreshed by the update timer, and the last block once the run has ended; sensor faults
// marked on their fields; and the window's plot pixel for pixel the PNG export's.
#include "ViewFixture.h"

#include "chart/CapturePlotPng.h"
#include "platform/draw/CRecordingDC.h"
#include "tests/chart/SyntheticCapture.h"

#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace viewtest;

namespace {

class ViewLive : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }

    // The plot as the window shows it.
    QImage Shown() const
    {
        QWidget* pCanvas = m_pView->widget();
        return pCanvas->grab(m_pView->PlotRect()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // What the view draws, on the recording surface.
    std::unique_ptr<CRecordingDC> Drawn() const
    {
        auto pDc = std::make_unique<CRecordingDC>(RECT{0, 0, 4000, 4000});
        m_pView->OnDraw(pDc.get());
        return pDc;
    }
    static std::vector<std::string> Texts(const CRecordingDC& dc)
    {
        std::vector<std::string> texts;
        for (const DCCALL& call : dc.Calls(DCOP::TextOut))
            texts.push_back(call.strText);
        return texts;
    }
    static int LitClipMarks(const CRecordingDC& dc)
    {
        const auto rects = dc.Calls(DCOP::Rectangle);
        return static_cast<int>(std::count_if(rects.begin(), rects.end(),
                                              [](const DCCALL& c) { return c.crBrush == kClipColor; }));
    }
    // All six microphones for ten seconds, held before block nBlock.
    void StartHeld(int nBlock)
    {
        Type(res::IDC_TIME, "10");
        Type(res::IDC_OUTPUT_FILE, m_dir.filePath("live.wav"));
        HoldRunAt(nBlock);
        Click(res::IDC_START);
        ASSERT_TRUE(m_gate.WaitReached());
    }

    QTemporaryDir m_dir;
};

bool Contains(const std::vector<std::string>& texts, const char* psz)
{
    return std::find(texts.begin(), texts.end(), psz) != texts.end();
}

}  // namespace

TEST_F(ViewLive, PlotFollowsTheRunWithLevelsAndShowsTheLastBlockAfter)
{
    OpenView();
    const QImage idle = Shown();
    StartHeld(30);
    m_pView->OnTimer();
    const QImage first = Shown();
    const auto pDc = Drawn();
    const CRecordingDC& dc = *pDc;
    auto texts = Texts(dc);
    for (const char* psz : {"Mic1", "Mic2", "Mic3", "Mic4", "Mic5", "Mic6"})
        EXPECT_TRUE(Contains(texts, psz)) << psz;
    EXPECT_EQ(dc.Calls(DCOP::Polyline).size(), 6u);
    EXPECT_EQ(LitClipMarks(dc), 0);
    EXPECT_NE(first, idle);

    m_gate.MoveTo(61);
    ASSERT_TRUE(m_gate.WaitReached());
    m_pView->OnTimer();
    EXPECT_NE(Shown(), first) << "the plot moves with the stream";

    m_gate.Release();
    Click(res::IDC_STOP);
    ASSERT_TRUE(WaitForIdle());
    // The run's last block, as the capture plot draws it: no meters.
    texts = Texts(*Drawn());
    EXPECT_FALSE(Contains(texts, "Mic1"));
    EXPECT_EQ(Drawn()->Calls(DCOP::Polyline).size(), 6u);
    EXPECT_EQ(Shown(), RenderCapturePlot(m_pView->widget()->width(), m_pView->widget()->height(), g_dCapture, 6, 31250)
                           .copy(m_pView->PlotRect()));
}

TEST_F(ViewLive, ClippingInputLightsItsMark)
{
    ConfigureBox("mic3=50000");
    OpenView();
    StartHeld(8);
    m_pView->OnTimer();
    EXPECT_EQ(LitClipMarks(*Drawn()), 1);
    m_gate.Release();
    Click(res::IDC_STOP);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(LitClipMarks(*Drawn()), 0) << "the meters go with the run";
}

TEST_F(ViewLive, LoopFaultMarksItsField)
{
    const struct {
        const char* pszOptions;
        const char* pszTip;
    } cases[] = {{"loop1=0", "open loop: 0.0 mA"}, {"loop1=22", "short circuit: 22.0 mA"}, {"loop1=4", ""}, {"loop1=20", ""}};
    OpenView();
    const QColor normal = Edit(res::IDC_SENSOR1)->palette().color(QPalette::Base);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOptions);
        ConfigureBox(c.pszOptions);
        Click(res::IDC_GO);
        QLineEdit* pField = Edit(res::IDC_SENSOR1);
        EXPECT_EQ(pField->toolTip(), c.pszTip);
        EXPECT_EQ(pField->palette().color(QPalette::Base) != normal, *c.pszTip != 0);
        EXPECT_TRUE(pField->text().endsWith(" bar")) << "the field keeps its text";
        EXPECT_EQ(Edit(res::IDC_SENSOR2)->toolTip(), "");
    }

    // During a run: not before the box has sent loop 1's word, then at once.
    ConfigureBox("loop1=0");
    Click(res::IDC_GO);
    StartHeld(0);
    m_pView->OnTimer();
    EXPECT_EQ(Edit(res::IDC_SENSOR1)->toolTip(), "");
    m_gate.MoveTo(3);
    ASSERT_TRUE(m_gate.WaitReached());
    m_pView->OnTimer();
    EXPECT_EQ(Edit(res::IDC_SENSOR1)->toolTip(), "open loop: 0.0 mA");
    m_gate.Release();
    Click(res::IDC_STOP);
    ASSERT_TRUE(WaitForIdle());
}

TEST_F(ViewLive, WindowAndExportGiveTheSamePixels)
{
    OpenView();
    FillSines(g_dCapture);
    for (const QSize size : {QSize(1000, 700), QSize(1400, 900)}) {
        m_pView->resize(size);
        QCoreApplication::processEvents();
        SelectMics({1, 2, 3, 4, 5, 6});
        m_pView->Acquisition().SelectChannels();
        m_pView->Acquisition().m_nChannels = 6;
        QWidget* pCanvas = m_pView->widget();
        const QImage exported = RenderCapturePlot(pCanvas->width(), pCanvas->height(), g_dCapture, 6, 31250);
        const QImage shown = Shown();
        ASSERT_EQ(shown.size(), m_pView->PlotRect().size());
        EXPECT_TRUE(shown == exported.copy(m_pView->PlotRect())) << size.width() << " × " << size.height();
        // Painted into a 32-bit image as into a backing store, the plot is drawn in place; into
        // any other, through an image of its own: the same pixels either way, and the form's
        // background around them.
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
            QImage store(pCanvas->size() + QSize(20, 10), format);
            store.fill(Qt::red);
            pCanvas->render(&store, QPoint(20, 10));
            store = store.convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(store.copy(m_pView->PlotRect().translated(20, 10)) == exported.copy(m_pView->PlotRect()))
                << format;
            EXPECT_EQ(store.pixelColor(20 + 5, 10 + 300), pCanvas->palette().color(QPalette::Window));
        }
    }
}
