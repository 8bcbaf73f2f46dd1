// vadel-probe: checks the link to the box (or the simulated box) from the command line.
#include "tools/probe/Probe.h"
#include "instrument/d2xx/sim/SimOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vadel-probe");

    // The parser knows no option with an optional value: a bare --simulate means the defaults.
    QStringList args = app.arguments();
    // Rewritten only in the copy passed to parse, so a bare --simulate counts as set with an empty
    // value; --simulate=X is left as it is.
    for (QString& arg : args) {
        if (arg == "--simulate" || arg == "-simulate")
            arg = "--simulate=";
    }

    QCommandLineParser parser;
    parser.setApplicationDescription("Reads the sensors of the box and streams a few blocks from it.");
    parser.addHelpOption();
    parser.addOption({"simulate",
                      QStringLiteral("Use the simulated box, with comma-separated OPTIONS (%1). VADEL_SIMULATE does "
                                     "the same.")
                          .arg(QLatin1String(sim::kSimOptionNames)),
                      "OPTIONS"});
    parser.addOption({"device", "The box to use, by the serial or the product string of its chip (VADEL_DEVICE does "
                                "the same; default: the first chip).",
                      "SERIAL"});
    // The default means value("blocks") returns "366" when the option is absent.
    parser.addOption({"blocks", "Stream N blocks (default 366, about 3 s).", "N", "366"});
    parser.addOption({"mics", "Microphones to stream, e.g. 1,2,6 (default all six).", "LIST", "1,2,3,4,5,6"});
    // Usage errors exit with 2, apart from the 1 that RunProbe returns for a failed check.
    if (!parser.parse(args)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // showHelp prints the help and ends the process with code 0.
    if (parser.isSet("help"))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "Unexpected argument: %s\n", qPrintable(parser.positionalArguments().first()));
        return 2;
    }

    PROBESETTINGS settings;
    if (parser.isSet("simulate"))
        settings.strSimulate = parser.value("simulate").toStdString();
    // A blank or whitespace-only --device leaves strDevice unset rather than holding an empty
    // string.
    if (parser.isSet("device") && !parser.value("device").trimmed().isEmpty())
        settings.strDevice = parser.value("device").trimmed().toStdString();
    bool bOk = false;
    // toInt clears bOk for text such as "abc" or "3.5"; 0 is accepted and streams no blocks.
    settings.nBlocks = parser.value("blocks").toInt(&bOk);
    if (!bOk || settings.nBlocks < 0) {
        std::fprintf(stderr, "--blocks needs a number of blocks, 0 or more\n");
        return 2;
    }
    if (!ParseMicList(parser.value("mics").toStdString(), settings.bMic)) {
        std::fprintf(stderr, "--mics needs microphone numbers from 1 to 6, e.g. 1,2,6\n");
        return 2;
    }
    // Output goes to stdout and failures to stderr; the exit code is RunProbe's 0 or 1.
    return RunProbe(settings, stdout, stderr);
}
