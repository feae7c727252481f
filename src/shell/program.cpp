#include "shell/program.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStandardPaths>

#include "audio/effect_player.h"
#include "audio/music.h"
#include "audio/music_player.h"
#include "audio/sound.h"
#include "audio/sound_outputs.h"
#include "help/authors_window.h"
#include "help/rules_window.h"
#include "records/internet_transfer.h"
#include "records/online_records.h"
#include "records/record_outbox.h"
#include "records/records_server_launcher.h"
#include "records/records_text_window.h"
#include "records/top_ten_window.h"
#include "shell/close_requests.h"
#include "shell/start_window.h"
#include "table/message_window.h"
#include "table/table_window.h"
#include "ui/scale.h"
#include "ui/texts.h"

// The logo and the icon are compiled into the game library; a static library's
// resources must be registered by hand.
static void register_embedded_pictures()
{
    Q_INIT_RESOURCE(embedded);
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

} // namespace

Program::Program(const Settings& settings, const QString& program_folder)
    : rng_(settings.seed ? *settings.seed : Rng::random_seed()), settings_(settings),
      preferences_(settings.preferences_file)
{
    register_embedded_pictures();
    state_.program_folder = program_folder;

    effects_ = std::make_unique<EffectPlayer>();
    sound_ = std::make_unique<Sound>(effects_.get());
    sound_->set_folder(state_.program_folder);
    make_scale(settings);
    start_window_ = std::make_unique<StartWindow>(state_, rng_, scale_->factor());
    scale_->add_window(start_window_.get());
    music_ = std::make_unique<Music>(state_, rng_, *start_window_->music_player());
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
    auto play = [this](Effect effect) { sound_->play(effect); };
    table_window_ = std::make_unique<TableWindow>(state_, rng_, settings_.pause_scale);
    top_ten_window_ = new TopTenWindow(table_window_.get());
    message_window_ = new MessageWindow(table_window_.get());
    rules_window_ = new RulesWindow(table_window_.get());
    records_text_window_ = std::make_unique<RecordsTextWindow>();
    authors_window_ = new AuthorsWindow(table_window_.get());
    table_window_->set_message_window(message_window_);
    // The help windows name their sounds relative to the program folder.
    rules_window_->play = play;
    authors_window_->play = play;

    transfer_ = new InternetTransfer(table_window_.get());
    transfer_->setObjectName(QStringLiteral("Inet1"));
    records_ =
        std::make_unique<OnlineRecords>(state_, *transfer_, *top_ten_window_, settings_.records_host, outbox_file());
    if (const auto listen = RecordsServerLauncher::local_address(settings_.records_host,
                                                                 QStringLiteral(FORTAKLYA_DEFAULT_RECORDS_HOST)))
        if (const auto setup = RecordsServerLauncher::find(*listen, state_.program_folder))
            records_server_ = new RecordsServerLauncher(*setup, this);
    // The preferences own the two switches; the check marks show them and the players read
    // the check marks.
    sound_->set_switch(table_window_->sounds_action());
    music_->set_switch(table_window_->music_action());
    connect(&preferences_, &Preferences::sounds_changed, table_window_->sounds_action(), &QAction::setChecked);
    connect(&preferences_, &Preferences::music_changed, music_.get(), [this](bool on) {
        table_window_->music_action()->setChecked(on);
        music_->switched(on);
    });

    // The pace too: the preferences keep it, the table plays at it and shows it.
    table_window_->set_pace(preferences_.pace());
    connect(&preferences_, &Preferences::pace_changed, table_window_.get(), &TableWindow::set_pace);
    connect(table_window_.get(), &TableWindow::pace_requested, &preferences_, &Preferences::set_pace);

    wire_table();
    connect(records_text_window_.get(), &RecordsTextWindow::close_requested, this, &Program::quit_game);

    scale_->add_window(table_window_.get());
    scale_->add_window(records_text_window_.get());

    close_requests_ = std::make_unique<CloseRequests>(
        QList<QWidget*>{start_window_.get(), table_window_.get(), records_text_window_.get()}, [this] { quit_game(); });
}

void Program::wire_table()
{
    TableWindow* table = table_window_.get();
    connect(table, &TableWindow::effect_requested, sound_.get(), &Sound::play);
    connect(table, &TableWindow::bet_won, records_.get(), &OnlineRecords::submit_if_record);
    connect(table, &TableWindow::game_started, records_.get(), &OnlineRecords::start_game);
    records_->bank = [this] { return table_window_->rules().bank(); };
    connect(table, &TableWindow::top_ten_requested, records_.get(), &OnlineRecords::show_top_ten);
    // The help windows open over the table and go by their own button; a turn under way
    // stands still behind them and goes on once they are closed.
    for (QDialog* help : std::initializer_list<QDialog*>{rules_window_, authors_window_})
        connect(help, &QDialog::finished, table, [table] { table->hold_turn(false); });
    connect(table, &TableWindow::rules_requested, this, [this] {
        sound_->play(Effect::button);
        table_window_->hold_turn(true);
        rules_window_->open();
    });
    connect(table, &TableWindow::authors_requested, this, [this] {
        sound_->play(Effect::button);
        table_window_->hold_turn(true);
        authors_window_->open();
    });
    // The click is heard when effects are on before the switch turns.
    connect(table, &TableWindow::sounds_switch_requested, this, [this] {
        sound_->play(Effect::button);
        preferences_.set_sounds(!preferences_.sounds());
    });
    connect(table, &TableWindow::music_switch_requested, this, [this] {
        sound_->play(Effect::button);
        preferences_.set_music(!preferences_.music());
    });
    connect(table, &TableWindow::quit_requested, this, &Program::quit_game);
}

void Program::set_sound_and_music_switches()
{
    table_window_->sounds_action()->setChecked(preferences_.sounds());
    table_window_->music_action()->setChecked(preferences_.music());
    // Switches that could turn nothing on would lie; the kept choice stays for a game
    // that has its sound module.
    if (!sound_outputs())
        table_window_->disable_sound_switches(QStringLiteral("Звук недоступен: нет звукового модуля"));
}

void Program::download_top_ten()
{
    // The game may have to start its own records server first, in the background.
    if (records_server_)
        records_server_->ensure([this] { records_->download_top_ten(); });
    else
        records_->download_top_ten();
}

void Program::show_table()
{
    // A player quicker than the first paint still finds the table ready.
    finish_start();
    if (!table_window_)
        return;
    // The name offered next time; the stand-in for no name is not one.
    if (state_.player_name != QLatin1String("Anonymous"))
        preferences_.set_last_name(state_.player_name);
    table_window_->setWindowTitle(texts::kGameName + QStringLiteral(" (") + state_.player_name + u')');
    centre_on_screen(table_window_.get());
    table_window_->show();
    table_window_->activateWindow();
}

Program::~Program()
{
    QCoreApplication::instance()->removeEventFilter(this);
    scale_.reset();
    close_requests_.reset();
    // The dialogs belong to the table window; the rest go in reverse order of making.
    records_.reset();
    music_.reset();
    records_text_window_.reset();
    table_window_.reset();
    start_window_.reset();
}

QString Program::outbox_file()
{
    // Unsent records belong to the player, beside the other data the desktop keeps for us.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/unsent-records.txt");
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
    if (!settings.scale) {
        if (const std::optional<double> saved = preferences_.scale())
            scale_->set_factor(*saved);
        connect(scale_.get(), &Scale::changed, this, [this](double factor) {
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
        if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_X) && modal
            && modal != table_window_.get() && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == modal) {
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
}

void Program::finish_start()
{
    if (started_ || quitting_)
        return;
    started_ = true;
    make_windows();
    // The windows in caption order, each prepared as it is named.
    table_window_->load();
    rules_window_->load();
    authors_window_->load();
    for (QWidget* window : std::initializer_list<QWidget*>{table_window_.get(), top_ten_window_, message_window_,
                                                           rules_window_, records_text_window_.get(), authors_window_})
        window->setWindowTitle(texts::kGameName);
    set_sound_and_music_switches();
    music_->play_next_track();
    download_top_ten();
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
    // Nothing of a turn under way happens after this: no sound, no message, no record.
    if (table_window_)
        table_window_->abandon_turn();
    // A record still on its way is kept for the next start.
    if (records_)
        records_->outbox().write_file();
    MusicPlayer* player = start_window_->music_player();
    player->command(QStringLiteral("stop"));
    player->command(QStringLiteral("close"));
    for (QWidget* window :
         std::initializer_list<QWidget*>{start_window_.get(), table_window_.get(), top_ten_window_, message_window_,
                                         rules_window_, records_text_window_.get(), authors_window_})
        if (window)
            window->hide();
    emit ended();
}

} // namespace fortaklya
