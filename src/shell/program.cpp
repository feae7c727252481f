#include "shell/program.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QResource>
#include <QScreen>
#include <QStandardPaths>
#include <utility>

#include "audio/effect_player.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "audio/sound_outputs.h"
#include "help/authors_window.h"
#include "help/rules_window.h"
#include "records/internet_transfer.h"
#include "records/online_records.h"
#include "records/outbox_file.h"
#include "records/player_results.h"
#include "records/player_results_window.h"
#include "records/record_outbox.h"
#include "records/record_submissions.h"
#include "records/records_text_window.h"
#include "records/top_ten.h"
#include "records/top_ten_window.h"
#include "session/session.h"
#include "shell/close_requests.h"
#include "shell/start_window.h"
#include "table/message_window.h"
#include "table/table_view.h"
#include "table/table_window.h"
#include "ui/commands.h"
#include "ui/scale.h"
#include "ui/texts.h"

// The logo and the icon come as one resource file beside the other pictures, not
// compiled in: drawn bytes inside the executable read as words to the package checks.
static void register_embedded_pictures(const QString& program_folder)
{
    QResource::registerResource(program_folder + QStringLiteral("/Textures/embedded.rcc"));
}

namespace fortaklya {

namespace {

void centre_on_screen(QWidget* window)
{
    window->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

// The window the player is looking at: the active one, else any of ours that shows.
QWidget* window_in_front()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !qobject_cast<QMessageBox*>(window))
            return window;
    return nullptr;
}

} // namespace

Program::Program(const Settings& settings, const QString& program_folder)
    : rng_(settings.seed ? *settings.seed : Rng::random_seed()), settings_(settings),
      preferences_(settings.preferences_file)
{
    register_embedded_pictures(program_folder);
    state_.program_folder = program_folder;
    state_.language = settings.language;

    effects_ = std::make_unique<EffectPlayer>();
    sound_ = std::make_unique<Sound>(effects_.get());
    sound_->set_folder(state_.program_folder);
    make_scale(settings);
    start_window_ = std::make_unique<StartWindow>(state_, rng_, scale_->factor());
    scale_->add_window(start_window_.get());
    music_ = std::make_unique<Music>(state_, rng_);
    // The preferences own the two switches; the players follow them once the start has
    // told them the kept ones (the table's first ring and shuffle go unheard).
    connect(&preferences_, &Preferences::sounds_changed, sound_.get(), &Sound::set_on);
    connect(&preferences_, &Preferences::music_changed, music_.get(), &Music::switched);
    connect(start_window_.get(), &StartWindow::effect_requested, sound_.get(), &Sound::play);
    connect(start_window_.get(), &StartWindow::player_seated, this, &Program::show_table);
    connect(start_window_.get(), &StartWindow::close_requested, this, &Program::quit_game);
    if (const QString name = preferences_.last_name(); !name.isEmpty())
        start_window_->name_box()->setText(name);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    // A window open over the table takes the table's keys; Ctrl+X is heard here instead.
    QCoreApplication::instance()->installEventFilter(this);
}

void Program::make_windows()
{
    if (table_window_)
        return;
    session_ = std::make_unique<Session>(rng_, settings_.pause_scale);
    session_->keep_table_in(settings_.kept_table_file);
    table_window_ = std::make_unique<TableWindow>(*session_, state_, rng_);
    message_window_ = new MessageWindow(table_window_.get());
    table_window_->set_message_window(message_window_);

    transfer_ = new InternetTransfer(table_window_.get());
    transfer_->setObjectName(QStringLiteral("Inet1"));
    records_ = std::make_unique<OnlineRecords>(*transfer_, settings_.records_host, outbox_file());
    // Without a home there is no home's server: the records have nowhere to go, and say why.
    records_->use_home_server(QStringLiteral(FORTAKLYA_DEFAULT_RECORDS_HOST), state_.program_folder,
                              settings_.has_home);
    player_results_ = std::make_unique<PlayerResults>(results_file());
    // The check marks show the switches the preferences own.
    connect(&preferences_, &Preferences::sounds_changed, table_window_->sounds_action(), &QAction::setChecked);
    connect(&preferences_, &Preferences::music_changed, table_window_->music_action(), &QAction::setChecked);
    connect(records_.get(), &OnlineRecords::failed, this, &Program::tell_records_failure);
    // A later download that came (the game's own server up at last) takes the line back.
    connect(&records_->top_ten(), &TopTen::lowest_score_changed, this, [this] {
        told_before_table_.clear();
        start_window_->clear_records_failure();
    });
    // A record the disk would not take is said once; the outbox tries again by itself.
    connect(&records_->outbox(), &RecordOutbox::not_kept_on_disk, this,
            [this] { tell_on_a_line(texts::kRecordNotOnDisk); });
    // Said once the turn has ended: the result's own line would cover it at once.
    connect(&records_->submissions(), &RecordSubmissions::too_large_for_top_ten, this, [this] {
        const auto tell = [this] { tell_on_a_line(texts::kBankTooLargeForTopTen); };
        if (session_->running())
            connect(session_.get(), &Session::running_changed, this, tell, Qt::SingleShotConnection);
        else
            tell();
    });

    // The session plays at the pace the preferences kept, and they keep each change.
    session_->set_pace(preferences_.pace());
    connect(session_.get(), &Session::pace_changed, &preferences_, &Preferences::set_pace);
    // So is where the results are told: the session tells them, the check mark shows it.
    session_->set_results_on_table(preferences_.results_on_table());
    table_window_->results_on_table_action()->setChecked(preferences_.results_on_table());
    connect(&preferences_, &Preferences::results_on_table_changed, session_.get(), &Session::set_results_on_table);
    connect(&preferences_, &Preferences::results_on_table_changed, table_window_->results_on_table_action(),
            &QAction::setChecked);

    wire_table();
    scale_->add_window(table_window_.get());

    close_requests_ = std::make_unique<CloseRequests>(QList<QWidget*>{start_window_.get(), table_window_.get()},
                                                      [this] { quit_game(); });
}

TopTenWindow* Program::top_ten_window()
{
    if (!top_ten_window_ && table_window_) {
        top_ten_window_ = new TopTenWindow(table_window_.get());
        top_ten_window_->setWindowTitle(texts::kGameName);
        // Over the table, which the zoom lays out with everything in it from now on.
        apply_scale(top_ten_window_, scale_->factor());
        // The rows downloaded before it was made, and each change after.
        top_ten_window_->follow(records_->top_ten());
    }
    return top_ten_window_;
}

PlayerResultsWindow* Program::player_results_window()
{
    if (!player_results_window_ && table_window_) {
        player_results_window_ = new PlayerResultsWindow(*player_results_, table_window_.get());
        // Over the table, which the zoom lays out with everything in it from now on.
        apply_scale(player_results_window_, scale_->factor());
    }
    return player_results_window_;
}

void Program::open_top_ten()
{
    TopTenWindow* window = top_ten_window();
    // Open at once with the rows last known; they fill in when the download ends. It opens
    // on the best ten this game has entered.
    records_->top_ten().download();
    window->show_period(records_->top_ten().opening_period());
    window->show();
    window->activateWindow();
}

void Program::show_failure_box(const QString& text)
{
    // One box at a time: a second failure while the first is up tells nothing new.
    if (failure_box_)
        return;
    auto* box = new QMessageBox(QMessageBox::Critical, texts::kFailureTitle, text, QMessageBox::Ok, window_in_front());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    failure_box_ = box;
    box->show();
}

void Program::tell_records_failure(const QString& text)
{
    // The player asked from the menu and looks at the top ten: the answer comes over it.
    if (top_ten_window_ && top_ten_window_->isVisible()) {
        show_failure_box(text);
        return;
    }
    tell_on_a_line(text);
}

void Program::tell_on_a_line(const QString& text)
{
    if (table_shown_ && table_window_) {
        table_window_->view()->tell_on_status_line(text);
        return;
    }
    told_before_table_ = text;
    start_window_->tell_records_failure(text);
}

RulesWindow* Program::rules_window()
{
    if (!rules_window_ && table_window_) {
        rules_window_ = new RulesWindow(table_window_.get());
        rules_window_->load();
        connect(rules_window_, &RulesWindow::effect_requested, sound_.get(), &Sound::play);
        prepare_help_window(rules_window_);
    }
    return rules_window_;
}

AuthorsWindow* Program::authors_window()
{
    if (!authors_window_ && table_window_) {
        authors_window_ = new AuthorsWindow(table_window_.get());
        authors_window_->load();
        connect(authors_window_, &AuthorsWindow::effect_requested, sound_.get(), &Sound::play);
        prepare_help_window(authors_window_);
    }
    return authors_window_;
}

RecordsTextWindow* Program::records_text_window()
{
    if (!records_text_window_ && table_window_) {
        records_text_window_ = std::make_unique<RecordsTextWindow>();
        connect(records_text_window_.get(), &RecordsTextWindow::close_requested, this, &Program::quit_game);
        records_text_window_->setWindowTitle(texts::kGameName);
        // A window of its own: laid out at every zoom, and its close ends the game.
        scale_->add_window(records_text_window_.get());
        close_requests_->add(records_text_window_.get());
    }
    return records_text_window_.get();
}

void Program::prepare_help_window(QDialog* window)
{
    window->setWindowTitle(texts::kGameName);
    // Over the table, which the zoom lays out with everything in it from now on.
    apply_scale(window, scale_->factor());
    // The help windows open over the table and go by their own button; a turn under way
    // stands still behind them and goes on once they are closed.
    connect(window, &QDialog::finished, session_.get(), [this] { session_->hold(false); });
}

void Program::open_help(QDialog* window)
{
    session_->hold(true);
    window->open();
}

void Program::wire_table()
{
    TableWindow* table = table_window_.get();
    connect(table, &TableWindow::effect_requested, sound_.get(), &Sound::play);
    connect(session_.get(), &Session::effect, sound_.get(), &Sound::play);
    // The records follow the session's game: a new game, and each bet it won with its bank,
    // its game and its player.
    RecordSubmissions& submissions = records_->submissions();
    connect(session_.get(), &Session::game_started, &submissions, &RecordSubmissions::set_game);
    connect(session_.get(), &Session::bet_ended, &submissions,
            [&submissions](Side, bool won, qint64 bank, const QString& game_id, const QString& name) {
                if (won)
                    submissions.submit_if_record(name, bank, game_id);
            });
    connect(table, &TableWindow::top_ten_requested, this, &Program::open_top_ten);
    connect(&submissions, &RecordSubmissions::record_place, table->view(), &TableView::show_record_place);
    // Each bet counts for the game it was played in.
    connect(session_.get(), &Session::bet_ended, player_results_.get(),
            [this](Side side, bool won, qint64 bank, const QString& game_id, const QString& name) {
                player_results_->count_bet(game_id, name, side == Side::player, won, bank);
            });
    connect(table, &TableWindow::own_results_requested, this, [this] { player_results_window()->open_results(); });
    connect(table, &TableWindow::rules_requested, this, [this] { open_help(rules_window()); });
    connect(table, &TableWindow::authors_requested, this, [this] { open_help(authors_window()); });
    // The table's click is heard when effects are on, before the switch turns.
    connect(table, &TableWindow::sounds_switch_requested, this,
            [this] { preferences_.set_sounds(!preferences_.sounds()); });
    connect(table, &TableWindow::music_switch_requested, this,
            [this] { preferences_.set_music(!preferences_.music()); });
    connect(table, &TableWindow::results_on_table_switch_requested, this,
            [this] { preferences_.set_results_on_table(!preferences_.results_on_table()); });
    connect(table, &TableWindow::zoom_in_requested, scale_.get(), &Scale::zoom_in);
    connect(table, &TableWindow::zoom_out_requested, scale_.get(), &Scale::zoom_out);
    connect(table, &TableWindow::zoom_reset_requested, scale_.get(), &Scale::zoom_reset);
    connect(table, &TableWindow::quit_requested, this, &Program::quit_game);
    // A decided bet is kept with its result, in the same step as the records and the own
    // results, so a kill while the result is shown loses none of it.
    connect(session_.get(), &Session::bet_ended, this, &Program::keep_table);
    // The table is kept after every turn, so a game killed midway leaves the one before it.
    connect(session_.get(), &Session::running_changed, this, [this](bool running) {
        if (!running)
            keep_table();
    });
}

void Program::set_sound_and_music_switches()
{
    sound_->set_on(preferences_.sounds());
    music_->set_on(preferences_.music());
    table_window_->sounds_action()->setChecked(preferences_.sounds());
    table_window_->music_action()->setChecked(preferences_.music());
    // Switches that could turn nothing on would lie; the kept choice stays for a game
    // that has its sound module.
    if (!sound_outputs())
        table_window_->disable_sound_switches(texts::kNoSoundModule);
}

void Program::show_table(const QString& name)
{
    // A player quicker than the first paint still finds the table ready.
    finish_start();
    if (!table_window_)
        return;
    session_->seat(name);
    // The table the last game kept, unless the player asked for a new one.
    if (kept_table_ && !table_shown_) {
        if (!start_window_->start_afresh()) {
            session_->resume(*kept_table_);
            if (kept_table_->stake > 0)
                if (auto* stake_box = table_window_->findChild<QLineEdit*>(QStringLiteral("txt_rate"))) {
                    // Selected, as after every bet: a stake typed at once replaces it.
                    stake_box->setText(QString::number(kept_table_->stake));
                    stake_box->selectAll();
                }
        }
        kept_table_.reset();
    }
    // The name offered next time; the stand-in for no name is not one.
    if (name != texts::kAnonymous)
        preferences_.set_last_name(name);
    if (!table_shown_ && kept_table_size_) {
        // The size the player left the window at, as far as this screen has room for it.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize room = screen ? screen->availableGeometry().size() : *kept_table_size_;
        table_window_->resize(kept_table_size_->boundedTo(room));
        QRect frame = table_window_->frameGeometry();
        if (screen)
            frame.moveCenter(screen->availableGeometry().center());
        table_window_->move(frame.topLeft());
    } else {
        centre_on_screen(table_window_.get());
    }
    table_shown_ = true;
    // What the start window said of the records, the table says again where it is seen.
    if (!told_before_table_.isEmpty())
        table_window_->view()->tell_on_status_line(std::exchange(told_before_table_, QString()));
    table_window_->show();
    table_window_->activateWindow();
    // The start window is not seen again: its pixels go back to the system.
    start_window_->release_window();
}

Program::~Program()
{
    QCoreApplication::instance()->removeEventFilter(this);
    scale_.reset();
    close_requests_.reset();
    // The dialogs belong to the table window; the rest go in reverse order of making.
    if (failure_box_)
        delete failure_box_.data();
    records_.reset();
    music_.reset();
    player_results_window_ = nullptr;
    records_text_window_.reset();
    table_window_.reset();
    session_.reset();
    start_window_.reset();
}

QString Program::results_file() const
{
    if (!settings_.has_home)
        return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/own-results.txt");
}

void Program::keep_table()
{
    // A game that never sat down leaves the kept table to the next start.
    if (!table_shown_ || !session_)
        return;
    // Nothing to go on with (a spent bank) keeps no table.
    session_->write_table_to_file();
}

QString Program::outbox_file() const
{
    if (!settings_.has_home)
        return {};
    // Unsent records belong to the player, beside the other data the desktop keeps for us.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/unsent-records.txt");
}

void Program::keep_table_size()
{
    // Only a size the player chose: one the zoom gave is the zoom's to give again.
    if (settings_.scale || !table_window_ || !table_shown_)
        return;
    const QSize size = table_window_->normalGeometry().size();
    preferences_.set_table_size(size == table_window_->sizeHint() ? std::nullopt : std::optional(size));
}

void Program::make_scale(const Settings& settings)
{
    // Fitted to the table window at its layout size, menu bar included; the table itself is
    // made only after the start window's first paint. Known before the start window is
    // made, which reads its pictures at this factor.
    const QSize table = TableWindow::kLayoutSize;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : table;
    const double initial = settings.scale ? *settings.scale : fitting_scale(table, available);
    scale_ = std::make_unique<Scale>(initial, std::max(initial, largest_scale(table, available)));
    // A zoom the player chose is kept; back at the fitted size, the next screen decides again.
    // So is the table window's size, until the zoom changes it.
    if (!settings.scale) {
        if (const std::optional<double> saved = preferences_.scale())
            scale_->set_factor(*saved);
        kept_table_size_ = preferences_.table_size();
        connect(scale_.get(), &Scale::changed, this, [this](double factor) {
            kept_table_size_.reset();
            preferences_.set_scale(factor == scale_->initial() ? std::nullopt : std::optional(factor));
        });
    }
}

bool Program::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && table_window_ && table_window_->isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* modal = QApplication::activeModalWidget();
        // Only over the table: in the start window Ctrl+X still cuts the typed name.
        if (command_for_key(key->keyCombination()) == CommandId::quit && modal && modal != table_window_.get()
            && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == modal) {
            quit_game();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Program::start()
{
    centre_on_screen(start_window_.get());
    if (at_once_)
        finish_start();
    else
        // Queued: the frame is flushed to the screen before the rest begins.
        connect(start_window_.get(), &StartWindow::first_painted, this, &Program::finish_start, Qt::QueuedConnection);
    start_window_->show();
    start_window_->activateWindow();
    if (!settings_.has_home)
        tell_on_a_line(texts::kNoHomeFolder);
}

void Program::finish_start()
{
    if (started_ || quitting_)
        return;
    started_ = true;
    make_windows();
    // The windows in caption order, each prepared as it is named.
    table_window_->load();
    session_->deal();
    // The table the last game left: the player chooses in the start window whether to sit at it.
    kept_table_ = session_->table_in_file();
    if (kept_table_)
        start_window_->show_kept_table(kept_table_->bank, kept_table_->settled);
    for (QWidget* window : std::initializer_list<QWidget*>{table_window_.get(), message_window_})
        window->setWindowTitle(texts::kGameName);
    set_sound_and_music_switches();
    music_->play_next_track();
    records_->download();
    player_results_->load();
    // What the last run could not deliver goes out now, in the background.
    records_->outbox().load();
}

void Program::start_at_once()
{
    at_once_ = true;
    make_windows();
}

void Program::quit_game()
{
    // The windows' close handlers lead back here while it runs; it runs once.
    if (quitting_)
        return;
    quitting_ = true;
    // A turn under way goes to its end at once and silently, as it would have gone (a bet
    // left midway is counted and recorded); nothing of it is heard or told.
    if (session_)
        session_->finish_turn();
    // A record still on its way is kept for the next start.
    if (records_)
        records_->outbox().write_file();
    keep_table();
    keep_table_size();
    music_->stop();
    for (QWidget* window : std::initializer_list<QWidget*>{start_window_.get(), table_window_.get(), top_ten_window_,
                                                           message_window_, rules_window_, records_text_window_.get(),
                                                           authors_window_, player_results_window_})
        if (window)
            window->hide();
    emit ended();
}

} // namespace fortaklya
