#include "app/CCommandLineInfo.h"
#include "app/CVadelApp.h"
#include "app/NoDisplay.h"

#include <QCoreApplication>

#include <csignal>
#include <memory>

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
    std::unique_ptr<CVadelApp> app;
    {
        CNoDisplayGuard guard(argc, argv);
        app = std::make_unique<CVadelApp>(argc, argv);
    }
    return app->Run();
}
