#pragma once
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "audio/effect_files.h"
#include "ui/pictures.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fortaklya {

class Rng;
struct ProgramState;

// The name as typed, made fit for the records: control characters become blanks and the
// records file's separator is taken apart.
QString clean_player_name(const QString& typed);

// The start window: prepares the program and takes the player's name.
class StartWindow : public QWidget {
    Q_OBJECT
public:
    // The start picture is chosen here. `shown_at` is the zoom the window is about to be laid
    // out at: its pictures are read at that size on another thread while the widgets are made.
    StartWindow(ProgramState& main, Rng& rng, double shown_at = 1, QWidget* parent = nullptr);

    QLineEdit* name_box() const { return name_box_; }
    QPushButton* start_button() const { return start_button_; }
    QLabel* logo() const { return logo_; }
    // Says under the name box why a key was refused; hidden again after a while.
    QLabel* name_refused_hint() const { return name_refused_; }
    // A records failure, told on a line of its own at the window's foot: it never covers
    // the name box nor takes its keys.
    void tell_records_failure(const QString& text);
    // The records came after all: the line goes.
    void clear_records_failure();
    QLabel* records_line() const { return records_line_; }
    // The last game's table was kept with `bank`: said under the name box, with the choice
    // to start afresh instead (unchecked: «Поехали!» sits the player at the kept table).
    // With `settled`, the quit played the table's last bet out: what it did to the bank is
    // said beneath.
    void show_kept_table(qint64 bank, std::optional<qint64> settled = std::nullopt);
    QLabel* kept_table_line() const { return kept_table_line_; }
    QLabel* settled_line() const { return settled_line_; }
    QCheckBox* start_afresh_box() const { return start_afresh_box_; }
    // Whether the player asked for a new game over the kept table.
    bool start_afresh() const;
    // The start picture chosen: 0 or 1, and its file (in the player's language).
    int start_picture() const { return start_picture_; }
    const QString& start_picture_file() const { return background_.path(); }
    // How many of its two pictures the first frame found read ahead (both, unless the zoom
    // changed before the window was shown).
    int pictures_read_ahead() const { return pictures_read_ahead_; }
    // Once the game has begun: a hidden window gives its window and pixel buffer back to
    // the system; shown again, it gets new ones.
    void release_window();

signals:
    // The window has been painted for the first time.
    void first_painted();
    void effect_requested(Effect effect);
    // "Поехали!": the player sits down at the table under `name` (cleaned, or Anonymous);
    // the window has gone.
    void player_seated(const QString& name);
    // The window was closed: the game ends.
    void close_requested();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void name_box_clicked();
    void start_clicked();
    void tell_name_refused(bool too_long);

    ProgramState& main_;
    Rng& rng_;
    FittedPicture background_;
    // Until the first paint has taken them.
    std::unique_ptr<PicturesAhead> pictures_ahead_;
    int start_picture_ = -1;
    int pictures_read_ahead_ = 0;
    bool painted_ = false;
    bool table_kept_ = false;
    QLineEdit* name_box_;
    QPushButton* start_button_;
    QLabel* logo_;
    QLabel* name_refused_;
    QLabel* records_line_;
    QLabel* kept_table_line_;
    QLabel* settled_line_;
    QWidget* start_afresh_plate_;
    QCheckBox* start_afresh_box_;
    QTimer name_refused_timer_;
};

} // namespace fortaklya
