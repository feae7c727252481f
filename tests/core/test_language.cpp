/*
 * Drives interface_language with the values of LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that
 * order, and checks whether English or Russian comes back. The rows pin down the rules. LC_ALL
 * outranks LC_MESSAGES, which outranks LANG, and the one that wins is the locale. An empty, C,
 * C.UTF-8 or POSIX locale gives Russian and switches LANGUAGE off. Otherwise LANGUAGE's
 * colon-separated list picks the first English or Russian entry, falling back to Russian. With
 * LANGUAGE empty, the locale's language must be exactly en to give English.
 */
#include <QtTest>

#include "core/language.h"

using namespace fortaklya;

// Registers Language with the meta-type system so it can serve as a QTest data column and be read
// back by QFETCH.
Q_DECLARE_METATYPE(fortaklya::Language)

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void from_the_environment_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lc_all");
        QTest::addColumn<QString>("lc_messages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<Language>("expected");
        // Short names keep the expected-language column of each row readable.
        const Language en = Language::english;
        const Language ru = Language::russian;
        // Columns run LANGUAGE, LC_ALL, LC_MESSAGES, LANG, then the expected language; with
        // everything empty the answer is Russian.
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << ""
                                     << "" << ru;
        // English is recognised from the language part alone, whatever territory, codeset or
        // modifier follows it.
        QTest::newRow("en_US.UTF-8") << ""
                                     << ""
                                     << ""
                                     << "en_US.UTF-8" << en;
        QTest::newRow("en_GB") << ""
                               << ""
                               << ""
                               << "en_GB" << en;
        QTest::newRow("en alone") << ""
                                  << ""
                                  << ""
                                  << "en" << en;
        QTest::newRow("en with a modifier") << ""
                                            << ""
                                            << ""
                                            << "en_IE.UTF-8@euro" << en;
        QTest::newRow("ru_RU.UTF-8") << ""
                                     << ""
                                     << ""
                                     << "ru_RU.UTF-8" << ru;
        // C and POSIX, with or without a codeset, count as no preference and give Russian.
        QTest::newRow("C") << ""
                           << ""
                           << ""
                           << "C" << ru;
        QTest::newRow("C.UTF-8") << ""
                                 << ""
                                 << ""
                                 << "C.UTF-8" << ru;
        QTest::newRow("POSIX") << ""
                               << ""
                               << ""
                               << "POSIX" << ru;
        // A locale naming a language that is neither English nor Russian gives Russian.
        QTest::newRow("de_DE, a language the game does not speak") << ""
                                                                   << ""
                                                                   << ""
                                                                   << "de_DE.UTF-8" << ru;
        QTest::newRow("eo, no territory") << ""
                                          << ""
                                          << ""
                                          << "eo" << ru;
        // enm begins with the letters en but is a different code, so matching compares the whole
        // language part, not a prefix.
        QTest::newRow("not en: enm") << ""
                                     << ""
                                     << ""
                                     << "enm_GB" << ru;
        // The precedence chain: LC_MESSAGES beats LANG, LC_ALL beats LC_MESSAGES, and it works in
        // either direction.
        QTest::newRow("LC_MESSAGES over LANG") << ""
                                               << ""
                                               << "en_US.UTF-8"
                                               << "ru_RU.UTF-8" << en;
        QTest::newRow("LC_ALL over LC_MESSAGES") << ""
                                                 << "ru_RU.UTF-8"
                                                 << "en_US.UTF-8"
                                                 << "en_US.UTF-8" << ru;
        QTest::newRow("LC_ALL English") << ""
                                        << "en_GB.UTF-8"
                                        << ""
                                        << "ru_RU.UTF-8" << en;
        // LC_ALL set to C wins over the English LANG and so counts as no preference at all.
        QTest::newRow("LC_ALL C hides an English LANG") << ""
                                                        << "C"
                                                        << ""
                                                        << "en_US.UTF-8" << ru;
        // With a real locale set, LANGUAGE overrides that locale's language, whether it names
        // English or Russian.
        QTest::newRow("LANGUAGE over LANG") << "en"
                                            << ""
                                            << ""
                                            << "ru_RU.UTF-8" << en;
        QTest::newRow("LANGUAGE Russian over English LANG") << "ru"
                                                            << ""
                                                            << ""
                                                            << "en_US.UTF-8" << ru;
        // The first entry naming English or Russian decides: de and fr are skipped and en_GB gives
        // English; below, uk is skipped and ru is taken before en.
        QTest::newRow("LANGUAGE's first spoken entry") << "de:fr:en_GB:ru"
                                                       << ""
                                                       << ""
                                                       << "de_DE.UTF-8" << en;
        QTest::newRow("LANGUAGE Russian before English") << "uk:ru:en"
                                                         << ""
                                                         << ""
                                                         << "en_US.UTF-8" << ru;
        // When no entry in LANGUAGE is spoken, the result is Russian even though LANG is English.
        QTest::newRow("LANGUAGE naming none spoken") << "de:fr"
                                                     << ""
                                                     << ""
                                                     << "en_US.UTF-8" << ru;
        // Empty entries between colons are skipped; de_DE is a real locale, so LANGUAGE is
        // consulted and en decides.
        QTest::newRow("LANGUAGE with empty entries") << "::en:"
                                                     << ""
                                                     << ""
                                                     << "de_DE" << en;
        // LANGUAGE counts only under a locale other than C or POSIX; C, C.UTF-8, POSIX through
        // LC_ALL, or no locale at all each turn it off.
        QTest::newRow("LANGUAGE ignored under C") << "en"
                                                  << ""
                                                  << ""
                                                  << "C" << ru;
        QTest::newRow("LANGUAGE ignored under C.UTF-8") << "en"
                                                        << ""
                                                        << ""
                                                        << "C.UTF-8" << ru;
        QTest::newRow("LANGUAGE ignored under POSIX") << "en"
                                                      << "POSIX"
                                                      << ""
                                                      << "" << ru;
        QTest::newRow("LANGUAGE ignored with no locale") << "en"
                                                         << ""
                                                         << ""
                                                         << "" << ru;
    }
    void from_the_environment()
    {
        QFETCH(QString, language);
        QFETCH(QString, lc_all);
        QFETCH(QString, lc_messages);
        QFETCH(QString, lang);
        QFETCH(Language, expected);
        // The four columns are converted to std::string and passed in the same order as the data
        // columns.
        const std::string values[] = {language.toStdString(), lc_all.toStdString(), lc_messages.toStdString(),
                                      lang.toStdString()};
        QCOMPARE(interface_language(values[0], values[1], values[2], values[3]), expected);
    }
};

// Generates main with no application object, since the function under test takes plain strings.
QTEST_APPLESS_MAIN(TestLanguage)
#include "test_language.moc"
