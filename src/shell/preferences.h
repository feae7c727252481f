#pragma once
#include <QString>
#include <QVariant>
#include <optional>

namespace fortaklya {

// The player's preferences, kept between runs: the sound and music switches, the
// table's scale and the last name entered. Every read falls back to the default when
// the file is missing, damaged or unreadable, and every write is best effort: a file
// that cannot be written never stops the game. Each call reads or writes the file
// afresh, so two games at once see each other's changes and nothing waits for exit.
class Preferences {
public:
    // The desktop's usual place: $XDG_CONFIG_HOME/fortaklya/fortaklya.conf.
    static QString usual_file();

    // `file` empty keeps nothing: reads give the defaults and writes are dropped.
    explicit Preferences(QString file = {});

    bool keeps_anything() const { return !file_.isEmpty(); }
    QString file() const { return file_; }

    bool sounds() const;                  // default: on
    void set_sounds(bool on);
    bool music() const;                   // default: on
    void set_music(bool on);
    // The table's scale factor; nullopt (absent or not a sensible number): fit the screen.
    std::optional<double> scale() const;
    void set_scale(std::optional<double> scale);
    // Empty when none was kept, or what was kept is no name.
    QString last_name() const;
    void set_last_name(const QString& name);

    static constexpr double kMinScale = 0.5;
    static constexpr double kMaxScale = 8;

private:
    QVariant read(const char* key) const;
    void write(const char* key, const QVariant& value);

    QString file_;
};

} // namespace fortaklya
