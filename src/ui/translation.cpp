/*
 * Installs the Qt translators for the player's language and removes them when the Translations
 * object is destroyed. English loads the game's own catalogue from the built-in resource; any
 * other language loads Qt's Russian texts from the system's translations folder. Each translator
 * is owned by a unique_ptr member, which keeps it alive while installed.
 */
#include "ui/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "ui/logging.h"

// The compiled translations are built into the program (see src/CMakeLists.txt), found
// wherever it runs from.
static void find_built_in_translations()
{
    Q_INIT_RESOURCE(translations);
}

namespace fortaklya {

namespace {

std::unique_ptr<QTranslator> installed(const QString& file, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, folder)) {
        qCWarning(ui_log) << "no translation" << file << "in" << folder;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

} // namespace

Language language_from_environment()
{
    const auto value = [](const char* name) { return qgetenv(name).toStdString(); };
    return interface_language(value("LANGUAGE"), value("LC_ALL"), value("LC_MESSAGES"), value("LANG"));
}

Translations::Translations(Language language)
{
    if (language == Language::english) {
        // The resource must be registered before loading, or the ":/translations" folder does not
        // exist.
        find_built_in_translations();
        game_ = installed(QStringLiteral("fortaklya_en"), QStringLiteral(":/translations"));
    } else {
        qt_ = installed(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
}

Translations::~Translations()
{
    // A failed load left that pointer null, so only installed translators are removed.
    for (const auto& translator : {game_.get(), qt_.get()})
        if (translator)
            QCoreApplication::removeTranslator(translator);
}

} // namespace fortaklya
