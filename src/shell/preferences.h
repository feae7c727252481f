#pragma once
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/pace.h"

namespace fortaklya {

// The player's preferences, kept between runs: the sound and music switches, the pace,
// where results are told,
// the windows' zoom, the size the player gave the table window and the last name entered.
// Every read falls back to the default when the file is missing, damaged or unreadable, and
// every write is best effort: a file that cannot be written never stops the game.
//
// The two switches and the pace are owned here for the whole run: read once from the file, changed
// only through set_sounds / set_music, which say so; the menu's check marks and the
// players follow. The scale, the size and the name are read from the file afresh at each call, so
// two games at once see each other's choices.
class Preferences : public QObject {
    Q_OBJECT
public:
    // The desktop's usual place: $XDG_CONFIG_HOME/fortaklya/fortaklya.conf.
    static QString usual_file();

    // `file` empty keeps nothing: the switches live for this run only, the other reads
    // give the defaults and writes are dropped.
    explicit Preferences(QString file = {}, QObject* parent = nullptr);

    QString file() const { return file_; }

    bool sounds() const { return sounds_; } // default: on
    void set_sounds(bool on);
    bool music() const { return music_; } // default: on
    void set_music(bool on);
    // How briskly the table plays; kept for the run like the switches. Default: as it was.
    Pace pace() const { return pace_; }
    void set_pace(Pace pace);
    // Results told on the table rather than in the message window; kept for the run like the
    // switches. Default: the window.
    bool results_on_table() const { return results_on_table_; }
    void set_results_on_table(bool on);
    // The table's scale factor; nullopt (absent or not a sensible number): fit the screen.
    std::optional<double> scale() const;
    void set_scale(std::optional<double> scale);
    // The table window's size as the player left it; nullopt (absent or not a sensible
    // size): the size of the zoom.
    std::optional<QSize> table_size() const;
    void set_table_size(std::optional<QSize> size);
    // Empty when none was kept, or what was kept is no name.
    QString last_name() const;
    void set_last_name(const QString& name);

    static constexpr int kMinSide = 100;
    static constexpr int kMaxSide = 16384;

signals:
    void sounds_changed(bool on);
    void music_changed(bool on);
    void pace_changed(Pace pace);
    void results_on_table_changed(bool on);

private:
    QVariant read(const char* key) const;
    // Sets aside whatever is not a regular file in the file's place, and of a file with
    // padding or junk after its good lines, keeps the good lines as the file.
    void keep_good_lines() const;
    // Writes the whole file afresh from what is known to be sound, with `key` set to
    // `value` (removed when invalid): whatever else the old file held is gone.
    void write(const char* key, const QVariant& value);

    QString file_;
    bool sounds_ = true;
    bool music_ = true;
    Pace pace_ = Pace::as_is;
    bool results_on_table_ = false;
    bool folder_reported_ = false;
};

} // namespace fortaklya
