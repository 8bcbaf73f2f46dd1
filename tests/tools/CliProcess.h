#pragma once
// Running vadel-cli (or a program that runs it) from a test: in a scratch folder of its own,
// with per-user settings there and no box chosen by this machine's environment, or in-process
// through the command library where a test seam has to reach the command.
#include "tools/cli/CliCommand.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

namespace clitest {

struct CliResult {
    int nExit = -1;  // -1: ended by a signal, or still running at the limit
    QString strOut;
    QString strErr;
};

// Settings and home in the scratch folder; the box comes from the test's arguments only.
inline QProcessEnvironment SandboxEnvironment(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VADEL_SIMULATE"));
    env.remove(QStringLiteral("VADEL_DEVICE"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), dir.path());
    return env;
}

inline void StartIn(QProcess& process, const QTemporaryDir& dir, const QString& strProgram, const QStringList& args,
                    const QProcessEnvironment& env)
{
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(strProgram, args);
}

inline void StartIn(QProcess& process, const QTemporaryDir& dir, const QString& strProgram, const QStringList& args)
{
    StartIn(process, dir, strProgram, args, SandboxEnvironment(dir));
}

// The limit only stops a hung program from hanging the suite; no test relies on it.
inline CliResult Finish(QProcess& process, int nLimitMs = 180000)
{
    CliResult r;
    if (!process.waitForFinished(nLimitMs))
        return r;
    r.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.strOut = QString::fromUtf8(process.readAllStandardOutput());
    r.strErr = QString::fromUtf8(process.readAllStandardError());
    return r;
}

inline CliResult RunIn(const QTemporaryDir& dir, const QStringList& args)
{
    QProcess process;
    StartIn(process, dir, QStringLiteral(VADEL_CLI_PATH), args);
    return Finish(process);
}

inline CliResult RunInProcess(const QStringList& args)
{
    CliResult r;
    QTextStream out(&r.strOut);
    QTextStream err(&r.strErr);
    r.nExit = cli::Run(QStringList{QStringLiteral("vadel-cli")} + args, out, err);
    out.flush();
    err.flush();
    return r;
}

}  // namespace clitest
