#pragma once
// The program's diagnostics, one Qt logging category per part, so a run shows or silences
// them by name (QT_LOGGING_RULES="fortaklya.records.warning=false"). Every message goes
// through one of these: qCWarning(records_log, ...), never a bare qWarning.
#include <QLoggingCategory>

namespace fortaklya {

// Defined inline here rather than in a source file: the modules link no library of the
// game, and each binary then holds its own instance of a category under the same name.
#define FORTAKLYA_LOGGING_CATEGORY(function, name)                                                                     \
    inline const QLoggingCategory& function()                                                                          \
    {                                                                                                                  \
        static const QLoggingCategory category(name);                                                                  \
        return category;                                                                                               \
    }

FORTAKLYA_LOGGING_CATEGORY(ui_log, "fortaklya.ui")
FORTAKLYA_LOGGING_CATEGORY(audio_log, "fortaklya.audio")
FORTAKLYA_LOGGING_CATEGORY(records_log, "fortaklya.records")
FORTAKLYA_LOGGING_CATEGORY(shell_log, "fortaklya.shell")

#undef FORTAKLYA_LOGGING_CATEGORY

} // namespace fortaklya
