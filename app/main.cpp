#include "app/CCommandLineInfo.h"
#include "app/CVadelApp.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char** argv)
{
    // A file-size limit must fail the recording's write, not kill the program mid-file.
    std::signal(SIGXFSZ, SIG_IGN);
    {
        // Help and usage errors need no display.
        QCoreApplication::setApplicationName(QStringLiteral("vadel"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
        if (const std::optional<int> nStatus = AnswerWithoutWindow(argc, argv))
            return *nStatus;
    }
    CVadelApp app(argc, argv);
    return app.Run();
}
