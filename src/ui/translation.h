#pragma once
// The player's language, and the translators that speak it.
#include <QTranslator>
#include <memory>

#include "core/language.h"

namespace fortaklya {

// The language the locale of this process selects (core/language.h).
Language language_from_environment();

// While it lives, the application speaks `language`: the game's texts (the catalogue of
// ui/texts.h) in English from the translation built into the program, or the Russian
// source with Qt's own texts (the text boxes' menus, the message boxes' buttons) in
// Russian from the system's Qt translations.
class Translations {
public:
    explicit Translations(Language language);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether the game's own translation, and Qt's, were found and installed.
    bool game_translated() const { return game_ != nullptr; }
    bool qt_translated() const { return qt_ != nullptr; }

private:
    std::unique_ptr<QTranslator> game_;
    std::unique_ptr<QTranslator> qt_;
};

} // namespace fortaklya
