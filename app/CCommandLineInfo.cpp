/*
 * Turns the argument list into a CCommandLineInfo and answers help, version and malformed lines
 * before any window exists. ParseCommandLine declares the options, rewrites a bare --simulate so
 * it carries an empty value, then returns the first outcome that applies: parse error, help,
 * version, more than one file, else the options and any file. AnswerWithoutWindow makes a core
 * application object if none exists and runs the same parse. It returns an exit status only when
 * it has answered; otherwise the window goes on to start.
 */
#include "app/CCommandLineInfo.h"

#include "instrument/d2xx/sim/SimOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// One name shared by the option and the rewrite, so both match the same word.
const QString kSimulate = QStringLiteral("simulate");

// The parser knows options with a value and options without one, not both: a bare
// --simulate is turned into --simulate= before it sees the line.
QStringList WithExplicitSimulateValue(const QStringList& strArguments)
{
    QStringList strResult;
    // Once "--" is seen, every later word is positional, so a "--simulate" after it stays as it
    // is.
    bool bOptionsEnded = false;
    for (const QString& strArg : strArguments) {
        if (strArg == QLatin1String("--"))
            bOptionsEnded = true;
        // Only the exact bare forms are rewritten: "--simulate fast" becomes "--simulate="
        // followed by a positional "fast", while "--simulate=fast" passes unchanged.
        if (!bOptionsEnded && (strArg == QLatin1String("--simulate") || strArg == QLatin1String("-simulate")))
            strResult.append(QStringLiteral("--simulate="));
        else
            strResult.append(strArg);
    }
    return strResult;
}

}  // namespace

CCommandLineInfo ParseCommandLine(const QStringList& strArguments)
{
    CCommandLineInfo info;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads the sensors of the acquisition box, takes test captures and records "
                       "its microphones into WAV files."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption simulateOption(
        kSimulate,
        QStringLiteral("Work with the simulated box instead of the real one; --simulate alone "
                       "uses its defaults. OPTIONS, comma-separated: %1.")
            .arg(QLatin1String(sim::kSimOptionNames)),
        QStringLiteral("OPTIONS"));
    parser.addOption(simulateOption);
    const QCommandLineOption deviceOption(
        QStringLiteral("device"),
        QStringLiteral("Talk to the box whose chip has this serial (or product string) for this run; "
                       "VADEL_DEVICE does the same. Without either, the box chosen in the window, else the "
                       "first chip."),
        QStringLiteral("SERIAL"));
    parser.addOption(deviceOption);
    QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Take a test capture, save the window to FILE and quit."),
                                        QStringLiteral("FILE"));
    screenshotOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshotOption);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The document to open (nothing is read from it)."),
                                 QStringLiteral("[FILE]"));

    // An unknown option, or a --device with no value, ends here as Invalid with the parser's own
    // error text.
    if (!parser.parse(WithExplicitSimulateValue(strArguments))) {
        info.m_nAction = CCommandLineInfo::Invalid;
        info.m_strMessage = parser.errorText();
        return info;
    }
    // The help-all name is checked too, so it gives the same help text as --help.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        info.m_nAction = CCommandLineInfo::ShowHelp;
        info.m_strMessage = parser.helpText();
        return info;
    }
    if (parser.isSet(versionOption)) {
        info.m_nAction = CCommandLineInfo::ShowVersion;
        info.m_strMessage = QCoreApplication::applicationName() + QLatin1Char(' ') +
                            QCoreApplication::applicationVersion();
        return info;
    }
    const QStringList strFiles = parser.positionalArguments();
    // Two positional words, such as "a b", are refused here rather than having one ignored.
    if (strFiles.size() > 1) {
        info.m_nAction = CCommandLineInfo::Invalid;
        info.m_strMessage = QStringLiteral("Only one FILE can be given.");
        return info;
    }
    // A bare --simulate still sets the optional, to an empty string, which means the simulated
    // box's defaults.
    if (parser.isSet(simulateOption))
        info.m_strSimulate = parser.value(simulateOption).toStdString();
    // A --device value that is empty or only spaces counts as not given, so the optional stays
    // unset.
    if (parser.isSet(deviceOption) && !parser.value(deviceOption).trimmed().isEmpty())
        info.m_strDevice = parser.value(deviceOption).trimmed().toStdString();
    if (parser.isSet(screenshotOption))
        info.m_strScreenshot = parser.value(screenshotOption);
    // Without a file the action keeps its default, FileNew.
    if (!strFiles.isEmpty()) {
        info.m_nAction = CCommandLineInfo::FileOpen;
        info.m_strFileName = strFiles.first();
    }
    return info;
}

std::optional<int> AnswerWithoutWindow(int argc, char** argv)
{
    // The parser's usage line names the program through the application object.
    std::optional<QCoreApplication> core;
    // The optional lets a temporary application object live only for this call, and only when none
    // exists yet.
    if (!QCoreApplication::instance())
        core.emplace(argc, argv);
    QStringList strArguments;
    for (int i = 0; i < argc; ++i)
        strArguments.append(QString::fromLocal8Bit(argv[i]));
    const CCommandLineInfo info = ParseCommandLine(strArguments);
    // Help and version go to stdout with exit status 0.
    if (info.m_nAction == CCommandLineInfo::ShowHelp || info.m_nAction == CCommandLineInfo::ShowVersion) {
        std::fputs(qPrintable(info.m_strMessage + QLatin1Char('\n')), stdout);
        return 0;
    }
    // FileNew or FileOpen: the window is to start.
    if (info.m_nAction != CCommandLineInfo::Invalid)
        return std::nullopt;
    // Single-dash words may be the toolkit's own options (-platform, -style): the
    // application object takes those first, and the line is judged again after it.
    for (int i = 1; i < strArguments.size(); ++i) {
        const QString& strArg = strArguments.at(i);
        if (strArg.size() > 1 && strArg.at(0) == QLatin1Char('-') && strArg.at(1) != QLatin1Char('-'))
            return std::nullopt;
    }
    // A usage error that has no single-dash word goes to stderr, and the program exits with status
    // 2.
    std::fputs(qPrintable(info.m_strMessage + QStringLiteral("\nTry 'vadel --help'.\n")), stderr);
    return 2;
}
