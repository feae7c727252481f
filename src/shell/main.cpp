#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <optional>

#include "shell/first_paint.h"
#include "shell/fonts.h"
#include "shell/home.h"
#include "shell/program.h"
#include "shell/quit_signals.h"
#include "shell/settings.h"
#include "ui/translation.h"

namespace {

void name_the_application()
{
    QCoreApplication::setApplicationName(QStringLiteral("fortaklya"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FORTAKLYA_VERSION));
}

} // namespace

int main(int argc, char** argv)
{
    // Before any folder is looked up: with HOME unset they would lie under the root.
    if (!fortaklya::settle_home())
        std::fputs("fortaklya: no home folder (HOME is unset and the user has none): nothing will be kept\n", stderr);
    // Settings first, without a display: --help, --version and a bad value need none. The
    // help names the program through an application object; started from the desktop,
    // with no arguments, the game spares itself making one only to throw it away.
    std::optional<fortaklya::Settings> settings;
    {
        std::optional<QCoreApplication> core;
        if (argc > 1)
            core.emplace(argc, argv);
        name_the_application();
        const QStringList arguments =
            core ? QCoreApplication::arguments() : QStringList{QString::fromLocal8Bit(argv[0])};
        QString error;
        int exit_code = 0;
        settings = fortaklya::Settings::parse(arguments, &error, &exit_code);
        if (!settings) {
            if (!error.isEmpty())
                QTextStream(stderr) << "fortaklya: " << error << '\n';
            return exit_code;
        }
    }

    QApplication app(argc, argv);
    fortaklya::report_first_paint_if_asked();
    name_the_application();
    QApplication::setDesktopFileName(QStringLiteral("fortaklya"));
    fortaklya::install_font_substitutions();
    // Before the first window: every text is read in the player's language as it is made.
    const fortaklya::Translations translations(settings->language);
    fortaklya::Program program(*settings, QApplication::applicationDirPath());
    // Quitting leaves the one event loop; the program and its windows go as main() returns.
    QObject::connect(&program, &fortaklya::Program::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A logout, a shutdown or Ctrl+C in the terminal quits as the menu does.
    const fortaklya::QuitSignals quit_signals;
    QObject::connect(&quit_signals, &fortaklya::QuitSignals::quit_requested, &program, &fortaklya::Program::quit_game);
    program.start();
    return QApplication::exec();
}
