/*
 * Installs a temporary Qt message handler while the application object is being made. A fatal
 * message about the platform plugin is replaced by one line and an immediate exit. Window-system
 * messages in the qt.qpa categories are held back, and all others pass on to the handler that was
 * installed before. The destructor reinstalls that handler and replays the held messages in
 * arrival order. The guard and the handler share their state through file-scope globals.
 */
#include "app/NoDisplay.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct HELDMESSAGE {
    QtMsgType nType;
    const char* pszFile;  // the toolkit's literals: they outlive the guard
    int nLine;
    const char* pszFunction;
    const char* pszCategory;
    // An owned copy, since the text passed to the handler is only a reference for the duration of
    // the call.
    QString strText;
};

QtMessageHandler g_pfnPrevious = nullptr;
std::vector<HELDMESSAGE> g_held;
QString g_strPlatformArg;

void OnStartupMessage(QtMsgType nType, const QMessageLogContext& context, const QString& strText)
{
    // The fatal message is recognised only by the words "platform plugin" in its text.
    if (nType == QtFatalMsg && strText.contains(QLatin1String("platform plugin"))) {
        std::fputs(qPrintable(NoDisplayMessage(g_strPlatformArg) + QLatin1Char('\n')), stderr);
        std::fflush(stderr);
        // Inside the application object's constructor: nothing may be torn down from here.
        std::_Exit(kExitNoDisplay);
    }
    // The prefix test matches every qt.qpa category, for example "qt.qpa.xcb".
    if (nType != QtFatalMsg && context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) {
        g_held.push_back({nType, context.file, context.line, context.function, context.category, strText});
        return;
    }
    g_pfnPrevious(nType, context, strText);
}

}  // namespace

CNoDisplayGuard::CNoDisplayGuard(int argc, char** argv)
{
    // i + 1 < argc guarantees that a value follows the flag; if the flag is repeated, the last
    // value wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            g_strPlatformArg = QString::fromLocal8Bit(argv[i + 1]);
    }
    // The previous handler is kept both for forwarding messages and for being restored later.
    g_pfnPrevious = qInstallMessageHandler(OnStartupMessage);
}

CNoDisplayGuard::~CNoDisplayGuard()
{
    qInstallMessageHandler(g_pfnPrevious);
    for (const HELDMESSAGE& m : g_held)
        g_pfnPrevious(m.nType, QMessageLogContext(m.pszFile, m.nLine, m.pszFunction, m.pszCategory), m.strText);
    g_held.clear();
}

QString NoDisplayMessage(const QString& strPlatformArg)
{
    const QString strPlatform =
        (strPlatformArg.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : strPlatformArg).section(QLatin1Char(':'), 0, 0);
    const QString strDisplay = qEnvironmentVariable("DISPLAY");
    QString strReason;
    // An empty platform or "xcb" is taken to be X11, so the reason then depends on DISPLAY.
    if (!strPlatform.isEmpty() && strPlatform != QLatin1String("xcb"))
        strReason = QStringLiteral("the window system \"%1\" could not be started").arg(strPlatform);
    else if (strDisplay.isEmpty())
        strReason = QStringLiteral("no display: DISPLAY is not set");
    else
        strReason = QStringLiteral("the display %1 could not be opened").arg(strDisplay);
    return QStringLiteral("vadel: %1. Without a display, use vadel-cli, or start vadel with "
                          "QT_QPA_PLATFORM=offscreen (no picture) or QT_QPA_PLATFORM=vnc (seen with a VNC viewer).")
        .arg(strReason);
}
