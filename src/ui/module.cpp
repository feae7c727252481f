#include "ui/module.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace fortaklya {

void* module_entry(const QString& name, const char* entry, QString* error)
{
    QStringList tried;
    // Beside the program: the build tree and the installed game alike.
    for (const QString& candidate : {QCoreApplication::applicationDirPath() + u'/' + name, name}) {
        QLibrary library(candidate);
        if (QFunctionPointer function = library.resolve(entry))
            return reinterpret_cast<void*>(function);
        tried << library.errorString();
    }
    *error = tried.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace fortaklya
