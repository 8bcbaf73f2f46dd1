// vadel-cli capture: one test capture, its figures per channel, and optionally the samples
// as CSV and the plot as PNG.
#include "acquisition/CAcquisition.h"
#include "chart/CapturePlotPng.h"
#include "acquisition/SensorConversions.h"
#include "tools/cli/CCliHost.h"
#include "tools/cli/CliBox.h"
#include "tools/cli/CliCommand.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

#include <algorithm>

namespace cli {

namespace {

// The PNG's size in pixels, passed to SaveCapturePlotPng as width and height.
constexpr int kPngWidth = 1000;
constexpr int kPngHeight = 600;

// Writes a header row, then one row per frame of g_dCapture with each sample cast to int. With 2
// channels the header is "frame,channel 1,channel 2" and frame 0 is "0,<a>,<b>". QSaveFile writes
// to a temporary file and replaces strPath only at commit, so a failed write leaves any existing
// file as it was. On failure strError takes the device's error text and false is returned.
bool WriteCsv(const QString& strPath, int nChannels, QString& strError)
{
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        strError = file.errorString();
        return false;
    }
    QTextStream csv(&file);
    csv << "frame";
    for (int j = 0; j < nChannels; ++j)
        csv << ",channel " << (j + 1);
    csv << "\n";
    for (int f = 0; f < kCaptureColumns; ++f) {
        csv << f;
        for (int j = 0; j < nChannels; ++j)
            csv << "," << static_cast<int>(g_dCapture[j][f]);
        csv << "\n";
    }
    csv.flush();
    if (!file.commit()) {
        strError = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

// Parses the options, selects the box, takes one test capture through OnTestAdcData, prints min,
// max and mean per channel, then writes the CSV and PNG if asked. Returns kExitUsage for option
// misuse and kExitFailure for a failed capture or write.
int RunCapture(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Takes a test capture of 256 frames of the selected microphones."));
    const QCommandLineOption mics = MicsOption();
    const QCommandLineOption buzzer(QStringLiteral("buzzer"), QStringLiteral("Sound the buzzer during the capture."));
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("Write the samples to a CSV file."),
                                 QStringLiteral("file"));
    const QCommandLineOption png(QStringLiteral("png"), QStringLiteral("Draw the capture plot into a PNG file."),
                                 QStringLiteral("file"));
    const QCommandLineOption legend(QStringLiteral("legend"),
                                    QStringLiteral("With --png: the signal names beside the plot, in the curve colours."));
    const QCommandLineOption units(QStringLiteral("units"),
                                   QStringLiteral("With --png: the axis titles name their units (s, counts)."));
    parser.addOptions({mics, buzzer, csv, png, legend, units});
    if (const int nExit = ParseArguments(parser, args, out, err); nExit >= 0)
        return nExit;

    CCliHost host(err);
    if (const int nExit = TakeSelection(parser, mics, buzzer, args, err, host); nExit >= 0)
        return nExit;
    // --legend and --units only shape the PNG, so using them without --png is a usage error,
    // caught before the box is touched.
    if ((parser.isSet(legend) || parser.isSet(units)) && !parser.isSet(png)) {
        err << args.value(0) << ": --legend and --units shape the picture of --png, which is not asked for.\n";
        return kExitUsage;
    }
    // The PNG needs a QGuiApplication; under a plain QCoreApplication the cast yields null and the
    // command stops.
    if (parser.isSet(png) && !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        err << args.value(0) << ": --png needs the program's graphics support, which is not running.\n";
        return kExitFailure;
    }
    if (!SelectBox(err))
        return kExitFailure;

    CSettingsStore store(true);
    CAcquisition acq(host, &store);
    host.Attach(&acq);
    acq.OnTestAdcData();
    // Any message the host collected during the capture ends the command with kExitFailure before
    // a figure is printed.
    if (!host.m_messages.isEmpty())
        return kExitFailure;

    const int n = acq.m_nChannels;
    for (int j = 0; j < n; ++j) {
        const double* pRow = g_dCapture[j];
        // Min and max come from minmax_element over the row's kCaptureColumns samples. The mean
        // divides the sum by the same count and is printed with one decimal.
        const auto [pMin, pMax] = std::minmax_element(pRow, pRow + kCaptureColumns);
        double dSum = 0.0;
        for (int f = 0; f < kCaptureColumns; ++f)
            dSum += pRow[f];
        out << "Channel " << (j + 1) << ": min " << static_cast<int>(*pMin) << ", max "
            << static_cast<int>(*pMax) << ", mean " << QString::number(dSum / kCaptureColumns, 'f', 1) << "\n";
    }

    // The captured channels' names, as the recording's level meters label them.
    QString channelNames[CAPTURE_CHANNELS];
    std::string names[CAPTURE_CHANNELS];
    // ChannelNames fills channelNames and returns how many it filled. Only those entries are
    // converted to std::string for the plot's legend; the rest stay empty.
    for (int j = 0; j < acq::ChannelNames(acq.m_nChannelMask, acq.m_strSignalName, channelNames); ++j)
        names[j] = channelNames[j].toStdString();
    CAPTUREPLOTEXTRAS extras;
    extras.bUnits = parser.isSet(units);
    // The legend goes to the plot only with --legend; a null pointer leaves the plot without
    // names.
    extras.pLegend = parser.isSet(legend) ? names : nullptr;

    QString strError;
    // The CSV is written before the PNG, so a CSV failure returns before any PNG is drawn.
    if (parser.isSet(csv) && !WriteCsv(parser.value(csv), n, strError)) {
        err << "Can't write " << parser.value(csv) << ": " << strError << "\n";
        return kExitFailure;
    }
    if (parser.isSet(png) &&
        !SaveCapturePlotPng(parser.value(png).toStdString(), kPngWidth, kPngHeight,
                            g_dCapture, n, acq.m_nSampleRate, extras)) {
        err << "Can't write " << parser.value(png) << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace cli
