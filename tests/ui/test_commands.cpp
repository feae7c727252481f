// The table of commands: every command named and captioned, no key or Alt key used twice,
// and the keys the rules and the tooltips name being the ones the table answers.
#include <QFile>
#include <QKeyEvent>
#include <QSet>
#include <QtTest>
#include <map>

#include "ui/commands.h"
#include "ui/translation.h"

using namespace fortaklya;

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void every_command_is_named_and_captioned()
    {
        QSet<QString> names;
        for (const Command& c : commands()) {
            const QString name = QString::fromLatin1(c.object_name);
            QVERIFY2(!name.isEmpty(), qPrintable(name));
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            QVERIFY2(!c.caption.tr().isEmpty(), qPrintable(name));
            QCOMPARE(command(c.id).object_name, c.object_name);
        }
        QCOMPARE(std::size_t(commands().size()), kCommandCount);
        for (const Menu& m : menus())
            QVERIFY(!m.caption.tr().isEmpty() && QByteArray(m.object_name).size() > 0);
    }

    void no_key_is_used_twice()
    {
        QSet<QString> keys;
        for (const Command& c : commands())
            for (const QKeySequence& key : shortcuts(c)) {
                const QString text = key.toString(QKeySequence::PortableText);
                QVERIFY2(!keys.contains(text), qPrintable(text));
                keys.insert(text);
                // Each key leads back to its own command.
                QCOMPARE(command_for_key(key[0]), std::optional<CommandId>(c.id));
            }
    }

    // The keys as a player presses them: Shift and the keypad make no other key; Alt does.
    void keys_pressed_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command"); // -1: none
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << int(CommandId::new_game);
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << int(CommandId::quit);
        QTest::newRow("Ctrl+Shift+=, a plus")
            << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier) << int(CommandId::zoom_in);
        QTest::newRow("Ctrl+= on the keypad")
            << int(Qt::Key_Equal) << int(Qt::ControlModifier | Qt::KeypadModifier) << int(CommandId::zoom_in);
        QTest::newRow("Ctrl+Shift+-") << int(Qt::Key_Underscore) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << int(CommandId::zoom_out);
        QTest::newRow("F11") << int(Qt::Key_F11) << 0 << int(CommandId::full_screen);
        QTest::newRow("Ctrl+Alt+0") << int(Qt::Key_0) << int(Qt::ControlModifier | Qt::AltModifier) << -1;
        QTest::newRow("X alone") << int(Qt::Key_X) << 0 << -1;
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << -1;
    }
    void keys_pressed()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        const std::optional<CommandId> found =
            command_for_key(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key)));
        QCOMPARE(found ? int(*found) : -1, command);
    }

    // The rules and the tooltips name the keys from the table, never from a text of their own.
    void texts_name_the_keys_of_the_table()
    {
        const QStringList told = keys_told();
        const QStringList commands_told = command_keys_told();
        for (const Command& c : commands())
            if (c.told)
                QVERIFY2(commands_told.contains(key_text(c) + QStringLiteral(" — ") + c.told->tr()), c.object_name);
        QCOMPARE(told.first(), texts::kKeyValues.tr());
        // Enter, and where the keys go in the player's own turn, with the Enter key the keyboard names.
        QVERIFY(!enter_key_text().isEmpty());
        QVERIFY(told.contains(texts::kKeyOkay.tr().arg(enter_key_text())));
        QVERIFY(told.contains(texts::kKeysInOwnTurn.tr().arg(enter_key_text())));
        QCOMPARE(told.filter(QStringLiteral("Esc")).size(), 1);
        QCOMPARE(with_key(QStringLiteral("Начать"), CommandId::new_game), QStringLiteral("Начать (Ctrl+N)"));
        QCOMPARE(with_key(QStringLiteral("Шустро"), CommandId::pace_quick), QStringLiteral("Шустро (Ctrl+3)"));
    }

    // README's list of menus names every command with the key the rules name.
    void readme_names_the_keys_of_the_table()
    {
        QFile file(QStringLiteral(FORTAKLYA_TEST_SOURCE_DIR "/README.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The list wraps: a line break reads as a space.
        const QString readme = QString::fromUtf8(file.readAll()).simplified();
        for (const Command& c : commands()) {
            const QString named = QString(c.caption.tr()).remove(u'&') + u' ' + key_text(c);
            QVERIFY2(readme.contains(named), qPrintable(named));
        }
    }

    // Every menu and every item has an Alt key (its & mnemonic), none used twice among the
    // entries of one menu (a submenu is an entry of its parent), in both languages.
    void alt_keys_are_unique_within_each_menu()
    {
        for (const Language language : {Language::russian, Language::english}) {
            const Translations translations(language);
            QVERIFY(language == Language::russian || translations.game_translated());
            // Each menu's entries: the menu bar is std::nullopt.
            std::map<std::optional<MenuId>, QStringList> entries;
            for (const Menu& m : menus())
                entries[m.parent] << m.caption.tr();
            for (const Command& c : commands())
                entries[c.menu] << c.caption.tr();
            for (const auto& [menu, captions] : entries) {
                QSet<QKeySequence> keys;
                for (const QString& caption : captions) {
                    const QKeySequence key = QKeySequence::mnemonic(caption);
                    QVERIFY2(!key.isEmpty(), qPrintable(caption));
                    QVERIFY2(!keys.contains(key), qPrintable(caption));
                    keys.insert(key);
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
