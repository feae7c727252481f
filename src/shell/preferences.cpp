#include "shell/preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/cp1251.h"
#include "core/player_name.h"
#include "files/shared_file.h"
#include "ui/logging.h"
#include "ui/scale.h"

namespace fortaklya {

namespace {

// A few lines are all the file ever holds; anything far larger is not ours to read.
constexpr qint64 kMaxFileSize = 64 * 1024;

std::optional<bool> as_switch(const QVariant& value)
{
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// "640x480": what the file holds, readable and editable by hand.
QString size_text(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The pace as the file spells it.
constexpr std::pair<Pace, const char*> kPaces[] = {
    {Pace::as_is, "as-is"},
    {Pace::brisk, "brisk"},
    {Pace::quick, "quick"},
};

QString pace_word(Pace pace)
{
    for (const auto& [value, word] : kPaces)
        if (value == pace)
            return QString::fromLatin1(word);
    return QString::fromLatin1(kPaces[0].second);
}

std::optional<Pace> as_pace(const QVariant& value)
{
    const QString text = value.toString().trimmed().toLower();
    for (const auto& [pace, word] : kPaces)
        if (text == QLatin1String(word))
            return pace;
    return std::nullopt;
}

// The lines that read as text, up to the first that does not (zero padding, junk).
QByteArray good_lines(const QByteArray& bytes)
{
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', end);
        const qsizetype next = newline < 0 ? bytes.size() : newline + 1;
        const QByteArrayView line = QByteArrayView(bytes).sliced(end, next - end);
        if (!is_valid_utf8(std::string_view(line.data(), std::size_t(line.size()))))
            break;
        if (std::any_of(line.begin(), line.end(), [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return (u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0x7F;
            }))
            break;
        end = next;
    }
    return bytes.left(end);
}

} // namespace

QString Preferences::usual_file()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/fortaklya/fortaklya.conf");
}

Preferences::Preferences(QString file, QObject* parent) : QObject(parent), file_(std::move(file))
{
    sounds_ = as_switch(read("sounds")).value_or(true);
    music_ = as_switch(read("music")).value_or(true);
    pace_ = as_pace(read("pace")).value_or(Pace::as_is);
    results_on_table_ = as_switch(read("results_on_table")).value_or(false);
}

void Preferences::keep_good_lines() const
{
    // Never QSettings on what is not a regular file: it would wait for ever on a pipe.
    const SharedFileBytes read = read_regular_file(file_, kMaxFileSize);
    if (!read.regular) {
        qCWarning(shell_log, "the preferences file %s is not a regular file", qPrintable(file_));
        set_aside_damaged_file(file_);
        return;
    }
    if (!read.readable)
        return;
    const QByteArray good = good_lines(read.bytes);
    if (!read.too_large && good.size() == read.bytes.size())
        return;
    // Padding or junk after good lines: the good lines become the file, the whole one is
    // kept beside it.
    qCWarning(shell_log, "the preferences file %s was damaged; its first %lld byte(s) are kept", qPrintable(file_),
              static_cast<long long>(good.size()));
    const QString written = QStringLiteral("%1.%2.new").arg(file_).arg(QCoreApplication::applicationPid());
    QFile out(written);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(good) != good.size() || !out.flush()) {
        out.close();
        QFile::remove(written);
        return;
    }
    out.close();
    set_aside_damaged_file(file_);
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(file_).constData()) != 0)
        QFile::remove(written);
}

QVariant Preferences::read(const char* key) const
{
    if (file_.isEmpty())
        return {};
    keep_good_lines();
    if (!QFileInfo(file_).isFile())
        return {};
    // Read only once the file is known to be a file.
    const QSettings settings(file_, QSettings::IniFormat);
    return settings.value(QLatin1String(key));
}

void Preferences::write(const char* key, const QVariant& value)
{
    if (file_.isEmpty())
        return;
    const QFileInfo info(file_);
    if (info.isDir() && !info.isSymLink()) {
        // Not ours to move; said once, not at every change of a switch.
        if (!folder_reported_)
            qCWarning(shell_log, "preferences are not kept: %s is a folder", qPrintable(file_));
        folder_reported_ = true;
        return;
    }
    // Only what reads as sound goes into the new file: a damaged one loses its junk here.
    QMap<QString, QVariant> values{{QStringLiteral("sounds"), sounds_}, {QStringLiteral("music"), music_}};
    if (pace_ != Pace::as_is)
        values.insert(QStringLiteral("pace"), pace_word(pace_));
    if (results_on_table_)
        values.insert(QStringLiteral("results_on_table"), true);
    if (const std::optional<double> kept = scale())
        values.insert(QStringLiteral("scale"), QString::number(*kept, 'g', 6));
    if (const std::optional<QSize> kept = table_size())
        values.insert(QStringLiteral("table_size"), size_text(*kept));
    if (const QString name = last_name(); !name.isEmpty())
        values.insert(QStringLiteral("name"), name);
    if (value.isValid())
        values.insert(QLatin1String(key), value);
    else
        values.remove(QLatin1String(key));

    if (!QDir().mkpath(info.absolutePath()))
        return;
    // Written beside it and renamed into its place: rename() replaces a symbolic link
    // instead of writing through it (as QSaveFile would), and no reader sees half a file.
    const QString written = QStringLiteral("%1.%2.new").arg(file_).arg(QCoreApplication::applicationPid());
    {
        QSettings settings(written, QSettings::IniFormat);
        settings.clear();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        // Now, not at exit: a game killed later still keeps what the player chose.
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            QFile::remove(written);
            return;
        }
    }
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(file_).constData()) != 0)
        QFile::remove(written);
}

void Preferences::set_sounds(bool on)
{
    if (sounds_ == on)
        return;
    sounds_ = on;
    write("sounds", on);
    emit sounds_changed(on);
}

void Preferences::set_music(bool on)
{
    if (music_ == on)
        return;
    music_ = on;
    write("music", on);
    emit music_changed(on);
}

void Preferences::set_results_on_table(bool on)
{
    if (results_on_table_ == on)
        return;
    results_on_table_ = on;
    write("results_on_table", on ? QVariant(true) : QVariant());
    emit results_on_table_changed(on);
}

void Preferences::set_pace(Pace pace)
{
    if (pace_ == pace)
        return;
    pace_ = pace;
    write("pace", pace == Pace::as_is ? QVariant() : QVariant(pace_word(pace)));
    emit pace_changed(pace);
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

std::optional<QSize> Preferences::table_size() const
{
    const QStringList sides = read("table_size").toString().trimmed().split(u'x');
    if (sides.size() != 2)
        return std::nullopt;
    bool width_ok = false, height_ok = false;
    const QSize size(sides[0].trimmed().toInt(&width_ok), sides[1].trimmed().toInt(&height_ok));
    if (!width_ok || !height_ok || size.width() < kMinSide || size.height() < kMinSide || size.width() > kMaxSide
        || size.height() > kMaxSide)
        return std::nullopt;
    return size;
}

void Preferences::set_table_size(std::optional<QSize> size)
{
    if (size
        && (size->width() < kMinSide || size->height() < kMinSide || size->width() > kMaxSide
            || size->height() > kMaxSide))
        size.reset();
    if (table_size() == size)
        return;
    write("table_size", size ? QVariant(size_text(*size)) : QVariant());
}

QString Preferences::last_name() const
{
    const QVariant value = read("name");
    if (value.typeId() != QMetaType::QString)
        return {};
    // A name kept by an earlier game may hold what the name box now refuses: it is cut
    // the same way.
    const QString name = QString::fromStdU16String(fit_player_name(value.toString().toStdU16String()).name);
    return name.trimmed().isEmpty() ? QString() : name;
}

void Preferences::set_last_name(const QString& name)
{
    const QString fitted = QString::fromStdU16String(fit_player_name(name.toStdU16String()).name);
    if (fitted.trimmed().isEmpty() || last_name() == fitted)
        return;
    write("name", fitted);
}

} // namespace fortaklya
