#include "shell/fonts.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace fortaklya {

void install_font_substitutions()
{
    // Comic Neue, the usual stand-in for Comic Sans, has no Cyrillic letters; Comfortaa
    // is casual too and covers them, so words never switch fonts halfway.
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               QStringList{QStringLiteral("Comfortaa"), QStringLiteral("Comic Neue")});
    QFont::insertSubstitution(QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans"));
}

} // namespace fortaklya
