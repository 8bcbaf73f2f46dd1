// The recording thread: channels, then the file, the block stream, and the file finished on
// every way out.
#include "acquisition/BoxStatus.h"
#include "acquisition/CAcquisition.h"
#include "acquisition/CRecordingFile.h"
#include "acquisition/CRunKeeper.h"
#include "acquisition/Messages.h"
#include "acquisition/SensorConversions.h"
#include "instrument/BoxProtocol.h"
#include "instrument/CSerialPort.h"
#include "instrument/StreamLoss.h"
#include "platform/file/CFileException.h"
#include "platform/file/CMemoryException.h"

#include <algorithm>
#include <new>

namespace {

void ReportLoss(CAcquisition& view, RUNRESULT& result, CSerialPort& data, const char* pszReason)
{
    const long long nLost = std::max(data.GetLostBytes(), 0LL);
    view.m_nLostBytes.store(nLost);
    result.nLostBytes = nLost;
    result.strLossReason = QString::fromLatin1(pszReason);
    result.nEnd = RUNEND::Failure;
    result.AddMessage(QString::fromLatin1(acq::kMsgDataLost) + '\n' + result.strLossReason);
}

}  // namespace

int RecordThreadProc(CAcquisition* pView)
{
    CAcquisition& view = *pView;
    const RUNPARAMS& p = view.m_pRun->params;
    RUNRESULT& result = view.m_pRun->result;

    view.m_bRunning = TRUE;
    view.m_bRecording = TRUE;
    view.m_nLostBytes.store(0);

    const int n = p.nChannels;
    const int nWords = n * box::kFramesPerBlock;
    const int nBlocks = acq::PlannedBlocks(p.nTime, p.nSampleRate);
    result.nPlannedBlocks = nBlocks;

    box::CBoxLink link;
    // The channels first: a box that is not there must not cost the operator an existing file.
    const bool bOpen = link.Open(p.strDevice.toStdString());
    result.box = acq::IdentityOf(link.Info());
    view.PublishLink(link.Info());
    if (!bOpen) {
        result.AddMessage(acq::CantOpenMessage(link.Info()));
        result.nExitCode = 1;
        view.ThreadEnded();
        return 1;
    }
    CSerialPort& cmd = link.Cmd();
    CSerialPort& data = link.Data();

    CRecordingFile file;
    CFileException openError(CFileException::none, 0, std::string());
    if (!file.Open(p.strOutputFile, &openError)) {
        result.AddMessage(acq::kMsgFileException);
        result.strFileError = QString::fromStdString(openError.GetErrorMessage());
        result.nEnd = RUNEND::Failure;
        cmd.Close();
        data.Close();
        view.ThreadEnded();
        return 0;
    }
    result.bFileOpened = true;
    CRunKeeper keeper(view, p, result, file);

    bool bStreaming = false;
    bool bStreamEnded = false;
    bool bPortFailed = false;
    const char* pszLoss = nullptr;
    result.series.Reset();
    result.levels.Reset(n);
    try {
        file.Begin(n, p.nSampleRate, nBlocks);
        keeper.Begin();
        cmd.EnableExceptions();
        data.EnableExceptions();
        bStreaming = true;
        box::StreamStart(cmd, data, p.bBuzzer != FALSE, p.nChannelMask);
        view.m_live.StreamStarted();

        for (int i = 0; i < nBlocks; ++i) {
            view.m_nBlock.store(i, std::memory_order_relaxed);
            if (view.m_blockObserver)
                view.m_blockObserver(i);
            data.ReadBlock(g_wBlockBuffer, box::BlockBytes(n));
            // A driver that reports the loss only once the data after it has arrived may
            // have handed us part of it in this block: it is not kept.
            if ((pszLoss = box::StreamLossReason(data)) != nullptr)
                break;
            box::SwapWords(g_wBlockBuffer, nWords + 1);
            const std::uint16_t wSensor = g_wBlockBuffer[nWords];
            if (i % 2)
                view.m_nSensor2Raw.store(wSensor, std::memory_order_relaxed);
            else
                view.m_nSensor1Raw.store(wSensor, std::memory_order_relaxed);
            result.series.Record(i, wSensor);
            result.levels.Add(g_wBlockBuffer);
            view.m_live.Publish(g_wBlockBuffer, i, wSensor, result.levels);
            file.WriteBlock(g_wBlockBuffer, static_cast<DWORD>(2 * nWords));
            keeper.BlockWritten(i);
            if (view.m_bStop.exchange(FALSE)) {
                result.nEnd = view.m_nStopAs.load();  // Signal when the program is going away
                break;
            }
        }
        if (pszLoss)
            ReportLoss(view, result, data, pszLoss);
        else if (result.nEnd == RUNEND::None)
            result.nEnd = RUNEND::Planned;

        view.m_live.StreamEnded();
        bStreaming = false;
        box::StreamStop(cmd, data);
        view.m_nBlock = 0;
        bStreamEnded = !pszLoss;
    } catch (const CMemoryException&) {
        result.AddMessage(acq::kMsgMemoryException);
    } catch (const std::bad_alloc&) {
        result.AddMessage(acq::kMsgMemoryException);
    } catch (const CFileException& e) {
        result.AddMessage(acq::kMsgFileException);
        result.strFileError = QString::fromStdString(e.GetErrorMessage());
    } catch (int) {
        // A read cut short at a loss of data is no failure of the port: the box still streams.
        if ((pszLoss = box::StreamLossReason(data)) != nullptr) {
            ReportLoss(view, result, data, pszLoss);
        } else {
            result.AddMessage(acq::kMsgSerialPortException);
            bPortFailed = true;
        }
    }
    if (!result.messages.isEmpty())
        result.nEnd = RUNEND::Failure;

    view.m_live.StreamEnded();
    if (bStreaming) {
        // The box itself is fine after a file or memory failure: end its stream properly.
        if (bPortFailed) {
            box::StreamAbort(cmd, data);
        } else {
            try {
                box::StreamStop(cmd, data);
            } catch (int) {
                box::StreamAbort(cmd, data);
            }
        }
    }
    view.m_nBlock = 0;
    cmd.Close();
    data.Close();

    keeper.StopSync();
    try {
        file.Finish(p.strSignalName, p.bSyncData);
        keeper.ThrowIfSyncFailed();
    } catch (const CFileException& e) {
        result.AddMessage(acq::kMsgFileException);
        if (result.strFileError.isEmpty())
            result.strFileError = QString::fromStdString(e.GetErrorMessage());
        bStreamEnded = false;
    }
    if (!bStreamEnded)
        result.nEnd = RUNEND::Failure;
    result.nBlocks = file.BlocksWritten();
    // Also a run that failed says what its sensors read up to the last block kept.
    result.series.Finish(result.nBlocks, p.dSensor1At4mA, p.dSensor1At20mA, p.dSensor2At4mA, p.dSensor2At20mA);
    result.bTrailer = file.TrailerWritten();
    result.bCompleted = bStreamEnded;
    keeper.End();

    view.ThreadEnded();
    return 0;
}
