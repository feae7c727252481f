#include "shell/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>

namespace fortaklya {

namespace {

// A few lines are all the file ever holds; anything far larger is not ours to read.
constexpr qint64 kMaxFileSize = 64 * 1024;
constexpr qsizetype kMaxNameLength = 200;

std::optional<bool> as_switch(const QVariant& value)
{
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

bool oversized(const QString& file)
{
    const QFileInfo info(file);
    return info.exists() && info.size() > kMaxFileSize;
}

} // namespace

QString Preferences::usual_file()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/fortaklya/fortaklya.conf");
}

Preferences::Preferences(QString file) : file_(std::move(file)) {}

QVariant Preferences::read(const char* key) const
{
    if (file_.isEmpty() || oversized(file_))
        return {};
    const QSettings settings(file_, QSettings::IniFormat);
    return settings.value(QLatin1String(key));
}

void Preferences::write(const char* key, const QVariant& value)
{
    if (file_.isEmpty())
        return;
    // A damaged file is rewritten with what could be read of it; one too large to read
    // is replaced.
    if (oversized(file_))
        QFile::remove(file_);
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSettings settings(file_, QSettings::IniFormat);
    if (value.isValid())
        settings.setValue(QLatin1String(key), value);
    else
        settings.remove(QLatin1String(key));
    // Now, not at exit: the game ends its process without running destructors.
    settings.sync();
}

bool Preferences::sounds() const
{
    return as_switch(read("sounds")).value_or(true);
}

void Preferences::set_sounds(bool on)
{
    if (as_switch(read("sounds")) != on)
        write("sounds", on);
}

bool Preferences::music() const
{
    return as_switch(read("music")).value_or(true);
}

void Preferences::set_music(bool on)
{
    if (as_switch(read("music")) != on)
        write("music", on);
}

std::optional<double> Preferences::scale() const
{
    bool ok = false;
    const double scale = read("scale").toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(scale) || scale < kMinScale || scale > kMaxScale)
        return std::nullopt;
    return scale;
}

void Preferences::set_scale(std::optional<double> scale)
{
    if (scale && (!std::isfinite(*scale) || *scale < kMinScale || *scale > kMaxScale))
        scale.reset();
    if (this->scale() == scale)
        return;
    write("scale", scale ? QVariant(QString::number(*scale, 'g', 6)) : QVariant());
}

QString Preferences::last_name() const
{
    const QVariant value = read("name");
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString name = value.toString();
    if (name.size() > kMaxNameLength || name.trimmed().isEmpty() || !name.isValidUtf16())
        return {};
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return {};
    return name;
}

void Preferences::set_last_name(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > kMaxNameLength || last_name() == name)
        return;
    write("name", name);
}

} // namespace fortaklya
