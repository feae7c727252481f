#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTextStream>

#include "shell/fonts.h"
#include "shell/program.h"
#include "shell/settings.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fortaklya"));
    QApplication::setApplicationVersion(QStringLiteral(FORTAKLYA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("fortaklya"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    QString error;
    int exit_code = 0;
    const auto settings = fortaklya::Settings::parse(QApplication::arguments(), &error, &exit_code);
    if (!settings) {
        if (!error.isEmpty())
            QTextStream(stderr) << "fortaklya: " << error << '\n';
        return exit_code;
    }

    fortaklya::install_font_substitutions();
    fortaklya::Program program(*settings, QApplication::applicationDirPath());
    program.start();
    return QApplication::exec();
}
