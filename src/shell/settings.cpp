/*
 * Builds the deployment Settings from the command line and the environment: each of four options
 * falls back to its environment variable when not given, is trimmed and checked, and the first bad
 * value stops parsing with a message in error and exit code 2. Help and version print to stdout
 * and return nullopt with exit code 0. valid_records_host vets the host by refusing separators and
 * blanks before QUrl parses it in strict mode. The preferences file and the kept-table file are
 * set only when a home folder is known.
 */
#include "shell/settings.h"

#include "shell/home.h"
#include "shell/preferences.h"
#include "ui/translation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/scale.h"

namespace fortaklya {

bool valid_records_host(const QString& host)
{
    const auto separator_or_blank = [](QChar c) {
        return c == u'/' || c == u'?' || c == u'#' || c == u'@' || c == u'\\' || c.isSpace();
    };
    // Any of these characters would let QUrl read part of the text as a path, query, fragment or
    // user info instead of the host.
    if (host.isEmpty() || std::any_of(host.begin(), host.end(), separator_or_blank))
        return false;
    const QUrl url(QStringLiteral("http://") + host + u'/', QUrl::StrictMode);
    // The appended slash must be the whole path: "localhost:8080" gives host localhost, port 8080
    // and path "/".
    return url.isValid() && !url.host().isEmpty() && url.path() == QLatin1String("/") && url.userInfo().isEmpty();
}

std::optional<Settings> Settings::parse(const QStringList& arguments, QString* error, int* exit_code)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Фортакля: a card-guessing game."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption host_option(
        QStringLiteral("records-host"),
        QStringLiteral("host[:port] of the records server (FORTAKLYA_RECORDS_HOST; default %1).")
            .arg(QStringLiteral(FORTAKLYA_DEFAULT_RECORDS_HOST)),
        QStringLiteral("host"));
    const QCommandLineOption pause_option(QStringLiteral("pause-scale"),
                                          QStringLiteral("Multiplies every pause of the turns; 0 plays without pauses "
                                                         "(FORTAKLYA_PAUSE_SCALE; default 1)."),
                                          QStringLiteral("scale"));
    const QCommandLineOption seed_option(
        QStringLiteral("seed"), QStringLiteral("Seeds the random generator for a reproducible game (FORTAKLYA_SEED)."),
        QStringLiteral("number"));
    const QCommandLineOption scale_option(
        QStringLiteral("scale"),
        QStringLiteral("Zoom factor of the windows, from %1 to %2, 1 being the layout's own size "
                       "(FORTAKLYA_SCALE; default: fitted to the screen).")
            .arg(kMinScale)
            .arg(kMaxScale),
        QStringLiteral("factor"));
    parser.addOption(host_option);
    parser.addOption(pause_option);
    parser.addOption(seed_option);
    parser.addOption(scale_option);

    *exit_code = 2;
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        *exit_code = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
                            << '\n';
        *exit_code = 0;
        return std::nullopt;
    }

    // The option wins over the variable: --seed=5 with FORTAKLYA_SEED=9 gives "5". An unset
    // variable reads as empty, which each caller treats as not given.
    auto value = [&parser](const QCommandLineOption& option, const char* variable) {
        if (parser.isSet(option))
            return parser.value(option);
        return qEnvironmentVariable(variable);
    };

    Settings settings;
    settings.records_host = value(host_option, "FORTAKLYA_RECORDS_HOST").trimmed();
    // An unset or blank host falls back to the built-in default, which is then checked like any
    // other.
    if (settings.records_host.isEmpty())
        settings.records_host = QStringLiteral(FORTAKLYA_DEFAULT_RECORDS_HOST);
    if (!valid_records_host(settings.records_host)) {
        *error = QStringLiteral("records host \"%1\" is not a host[:port]").arg(settings.records_host);
        return std::nullopt;
    }

    const QString scale = value(pause_option, "FORTAKLYA_PAUSE_SCALE").trimmed();
    if (!scale.isEmpty()) {
        bool ok = false;
        settings.pause_scale = scale.toDouble(&ok);
        if (!ok || !std::isfinite(settings.pause_scale) || settings.pause_scale < 0 || settings.pause_scale > 100) {
            *error = QStringLiteral("pause scale \"%1\" is not a number from 0 to 100").arg(scale);
            return std::nullopt;
        }
    }

    const QString seed = value(seed_option, "FORTAKLYA_SEED").trimmed();
    if (!seed.isEmpty()) {
        bool ok = false;
        const qulonglong number = seed.toULongLong(&ok);
        // Text that is not a whole number, or one too large for qulonglong, leaves ok false.
        if (!ok) {
            *error = QStringLiteral("seed \"%1\" is not a whole number from 0 to %2")
                         .arg(seed)
                         .arg(std::numeric_limits<qulonglong>::max());
            return std::nullopt;
        }
        settings.seed = number;
    }
    const QString zoom = value(scale_option, "FORTAKLYA_SCALE").trimmed();
    if (!zoom.isEmpty()) {
        bool ok = false;
        const double factor = zoom.toDouble(&ok);
        // The same inclusive bounds the help text shows.
        if (!ok || !std::isfinite(factor) || factor < kMinScale || factor > kMaxScale) {
            *error =
                QStringLiteral("scale \"%1\" is not a number from %2 to %3").arg(zoom).arg(kMinScale).arg(kMaxScale);
            return std::nullopt;
        }
        settings.scale = factor;
    }
    // Without a home the desktop's places would lie under the root.
    settings.has_home = home_is_known();
    if (settings.has_home) {
        settings.preferences_file = Preferences::usual_file();
        // An empty AppDataLocation leaves kept_table_file empty, which keeps no table.
        if (const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); !data.isEmpty())
            settings.kept_table_file = data + QStringLiteral("/kept-table.txt");
    }
    settings.language = language_from_environment();
    *exit_code = 0;
    return settings;
}

} // namespace fortaklya
