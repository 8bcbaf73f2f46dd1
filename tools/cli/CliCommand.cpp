/*
 * Dispatches the command line. Run removes the box options, parses the program-level options, and
 * hands the rest to the matching entry of the Commands() table with args[0] rewritten to
 * "vadel-cli NAME". Subcommands parse with ParseArguments, ParseFileArgument and RefuseArguments,
 * which share one convention: -1 means go on, and any other value is the exit code to return.
 * HelpText rewrites Qt's usage line so the help names the subcommand's path.
 */
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliBox.h"
#include "instrument/d2xx/sim/SimOptions.h"

#include <QCoreApplication>

namespace cli {

QString HelpText(const QCommandLineParser& parser, const QString& strCommandPath)
{
    QString strHelp = parser.helpText();
    // Qt names the executable in the usage line; a subcommand wants its own path there.
    const QString strUsage = QStringLiteral("Usage: ");
    // For "Usage: /usr/bin/x [options] FILE" and the path "vadel-cli info", the text between
    // "Usage: " and " [options]" becomes "vadel-cli info". Help that lacks either part is returned
    // as Qt made it.
    const qsizetype nOptions = strHelp.indexOf(QStringLiteral(" [options]"));
    if (strHelp.startsWith(strUsage) && nOptions > 0)
        strHelp.replace(strUsage.size(), nOptions - strUsage.size(), strCommandPath);
    return strHelp;
}

int ParseArguments(QCommandLineParser& parser, const QStringList& args, QTextStream& out,
                   QTextStream& err)
{
    // --help is added here, so every command that parses through this function gets it.
    const QCommandLineOption help = parser.addHelpOption();
    const QString strPath = args.value(0);
    if (!parser.parse(args)) {
        err << strPath << ": " << parser.errorText() << "\n"
            << "Try '" << strPath << " --help'.\n";
        return kExitUsage;
    }
    // Help is checked only after a successful parse. It is printed to out and gives exit code 0.
    if (parser.isSet(help)) {
        out << HelpText(parser, strPath);
        return kExitOk;
    }
    return -1;
}

int ParseFileArgument(QCommandLineParser& parser, const QStringList& args, QTextStream& out, QTextStream& err,
                      QString& strFile)
{
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The WAV file."));
    if (const int nExit = ParseArguments(parser, args, out, err); nExit >= 0)
        return nExit;
    const QStringList files = parser.positionalArguments();
    // Zero or several positional arguments are a usage error, with the help following the message
    // on err.
    if (files.size() != 1) {
        err << args.value(0) << ": " << (files.isEmpty() ? "no FILE given" : "one FILE only") << ".\n"
            << HelpText(parser, args.value(0));
        return kExitUsage;
    }
    strFile = files.first();
    return -1;
}

int RefuseArguments(const QCommandLineParser& parser, const QStringList& args, QTextStream& err)
{
    if (parser.positionalArguments().isEmpty())
        return -1;
    err << args.value(0) << ": unexpected argument '" << parser.positionalArguments().first() << "'.\n";
    return kExitUsage;
}

int Run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString strProgram = QStringLiteral("vadel-cli");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vadel without its window: recording files and the acquisition box."));
    // Everything from the first positional argument (the command name) on stays positional, so the
    // command's own options reach it unparsed.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOption(version);
    // Listed for --help only: TakeBoxOptions removes them, --simulate with or without =OPTIONS.
    parser.addOption(QCommandLineOption(
        QStringLiteral("simulate"),
        QStringLiteral("Use the simulated box; --simulate=OPTIONS (%1) configures it. VADEL_SIMULATE does the same.")
            .arg(QLatin1String(sim::kSimOptionNames))));
    parser.addOption(QCommandLineOption(
        QStringLiteral("device"),
        QStringLiteral("The box to use, by the serial or the product string of its chip (the command list shows them). "
                       "VADEL_DEVICE does the same; without either, the box chosen in the window, else the first "
                       "chip."),
        QStringLiteral("serial")));
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("The command to run (see below)."),
                                 QStringLiteral("<command> [<args>]"));

    // The box options leave the list before parsing; the parser lists them for --help only.
    // Element 0 is replaced by the program name so messages name "vadel-cli" rather than the
    // executable's path, and an empty list gets that element added.
    QStringList programArgs = TakeBoxOptions(args);
    if (programArgs.isEmpty())
        programArgs << strProgram;
    programArgs[0] = strProgram;
    const int nParsed = ParseArguments(parser, programArgs, out, err);
    auto listCommands = [&](QTextStream& to) {
        to << "\nCommands:\n";
        for (const CLICOMMAND& command : Commands())
            to << "  " << QString::fromUtf8(command.pszName).leftJustified(10) << " "
               << command.pszSummary << "\n";
        to << "\nRun '" << strProgram << " <command> --help' for a command's arguments.\n";
    };
    // ParseArguments returns kExitOk only after printing help, so the command list is appended to
    // that help.
    if (nParsed == kExitOk) {
        listCommands(out);
        return kExitOk;
    }
    // Any other non-negative value is a usage error that ParseArguments has already reported.
    if (nParsed >= 0)
        return nParsed;
    if (parser.isSet(version)) {
        out << strProgram << " " << QCoreApplication::applicationVersion() << "\n";
        return kExitOk;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        err << strProgram << ": no command given.\n" << HelpText(parser, strProgram);
        listCommands(err);
        return kExitUsage;
    }
    const QString strName = positional.first();
    for (const CLICOMMAND& command : Commands()) {
        if (strName == QLatin1String(command.pszName)) {
            // The subcommand gets its own path "vadel-cli NAME" followed by the remaining
            // positional arguments.
            QStringList commandArgs = positional.mid(1);
            commandArgs.prepend(strProgram + " " + strName);
            return command.pfnRun(commandArgs, out, err);
        }
    }
    // An unknown name lists the commands on err and exits with kExitUsage.
    err << strProgram << ": unknown command '" << strName << "'.\n";
    listCommands(err);
    return kExitUsage;
}

}  // namespace cli
