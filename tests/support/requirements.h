#pragma once
// What a test needs from outside the program: a program on the PATH, a font, a sound
// server. Without it the test is skipped with a message that names what is missing.
// scripts/test.sh has setup install all of them and sets FORTAKLYA_REQUIRE_TOOLS=1: a
// missing one then fails the test instead, so a broken setup cannot pass as skips.
#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtGlobal>

#ifdef QT_GUI_LIB
#include <QFontDatabase>
#endif

namespace fortaklya::testing {

inline bool tools_required()
{
    return qEnvironmentVariableIntValue("FORTAKLYA_REQUIRE_TOOLS") != 0;
}

// The programs of `names` that are not on the PATH, joined by ", "; empty if none.
inline QString missing_programs(const QStringList& names)
{
    QStringList missing;
    for (const QString& name : names)
        if (QStandardPaths::findExecutable(name).isEmpty())
            missing << name;
    return missing.join(QStringLiteral(", "));
}

#ifdef QT_GUI_LIB
// The font families of `families` that fontconfig does not know, joined by ", ".
inline QString missing_fonts(const QStringList& families)
{
    const QStringList known = QFontDatabase::families();
    QStringList missing;
    for (const QString& family : families)
        if (!known.contains(family, Qt::CaseInsensitive))
            missing << family;
    return missing.join(QStringLiteral(", "));
}
#endif

} // namespace fortaklya::testing

// Skips the running test function (or, in initTestCase, the whole test) when `missing`
// is not empty, saying "needs <what>: <missing>"; fails it instead when
// FORTAKLYA_REQUIRE_TOOLS is set.
#define FORTAKLYA_NEEDS(what, missing)                                                                                 \
    do {                                                                                                               \
        const QString fortaklya_missing_ = (missing);                                                                  \
        if (!fortaklya_missing_.isEmpty()) {                                                                           \
            const QByteArray fortaklya_why_ =                                                                          \
                (QStringLiteral("needs ") + QStringLiteral(what) + QStringLiteral(": ") + fortaklya_missing_           \
                 + QStringLiteral("; scripts/setup.sh installs it"))                                                   \
                    .toUtf8();                                                                                         \
            if (fortaklya::testing::tools_required())                                                                  \
                QFAIL(fortaklya_why_.constData());                                                                     \
            else                                                                                                       \
                QSKIP(fortaklya_why_.constData());                                                                     \
        }                                                                                                              \
    } while (false)
