#pragma once
// One recording run: what "Start" fixed for it, and what it left for the GUI thread.
#include "acquisition/CLevelStats.h"
#include "acquisition/CSensorSeries.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

class CAcquisition;

// The box a run talked to, as far as the back end tells.
struct BOXIDENTITY {
    QString strBackend;  // "libftdi1", "vendor", "simulated"
    QString strSerial;   // the chip's serial, without the channel letter
    QString strProduct;  // the chip's product string, without the channel letter
};

// How a run ended.
enum class RUNEND {
    None,      // did not start streaming
    Planned,   // the planned time ran out
    Stop,      // "Stop" (or the command line's equivalent)
    Signal,    // the program was asked to end (window closed, SIGINT, SIGTERM, SIGHUP)
    Failure,   // a port, file, memory or data-loss failure; RUNRESULT::messages says which
};

// Copied from the members when the run starts, so the thread shares no text or setting
// with the GUI thread ("Browse" may change the output name during a run).
struct RUNPARAMS {
    QString strOutputFile;
    QString strSignalName[6];
    QString strDevice;  // the chosen box (serial or product string); empty: device indices 0 and 1
    BOOL bBuzzer = FALSE;
    int nChannelMask = 0;
    int nChannels = 0;
    int nTime = 1;
    int nSampleRate = 31250;
    double dSensor1At4mA = 0.0;
    double dSensor1At20mA = 1.0;
    double dSensor2At4mA = 0.0;
    double dSensor2At20mA = 1.0;
    bool bMetadata = true;  // PATH.json beside the recording
    bool bSyncData = true;  // the data synced during the run and before it reports success
};

// Written by the recording thread, read by the GUI thread only after joining it.
struct RUNRESULT {
    int nExitCode = 0;          // 1 when the channels could not be opened
    QStringList messages;       // message boxes to show, in order
    bool bFileOpened = false;   // the output file was created
    bool bCompleted = false;    // the stream ended as planned or by "Stop"
    int nPlannedBlocks = 0;
    int nBlocks = 0;            // whole blocks in the file
    bool bTrailer = false;      // the signal names follow the samples
    RUNEND nEnd = RUNEND::None;
    long long nLostBytes = 0;   // stream bytes the back end reported lost (chip overrun, ring overflow)
    QString strLossReason;      // why data was lost, in words; empty when none was
    BOXIDENTITY box;
    CSensorSeries series;
    QString strFileError;        // the system's reason behind "File exception"
    bool bFileDetached = false;  // the output path no longer names the file written
    CLevelStats levels;         // each channel's peak, clipped samples and RMS over the run

    // Each message once.
    void AddMessage(const QString& strText)
    {
        if (!messages.contains(strText))
            messages << strText;
    }
    void AddMessage(const char* pszText) { AddMessage(QString::fromLatin1(pszText)); }
};

struct CRecordRun {
    RUNPARAMS params;
    RUNRESULT result;
};

// The thread's body: opens the channels, then the file, streams, finishes the file.
// Returns 1 when the channels cannot be opened, else 0.
int RecordThreadProc(CAcquisition* pView);
