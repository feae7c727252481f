#include "shell/program.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

#include "audio/effect_player.h"
#include "audio/music.h"
#include "audio/music_player.h"
#include "audio/sound.h"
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
#include "table/texts.h"
#include "ui/scale.h"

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
    : rng(settings.seed ? *settings.seed : Rng::random_seed()), settings_(settings),
      preferences_(settings.preferences_file)
{
    register_embedded_pictures();
    main.program_folder = program_folder;
    end_process = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };

    effects_ = std::make_unique<EffectPlayer>();
    sound_ = std::make_unique<Sound>(effects_.get());
    auto play = [this](const QString& path) { play_sound(path); };

    form1_ = std::make_unique<StartWindow>(main, rng);
    form2_ = std::make_unique<TableWindow>(main, table, rng, settings.pause_scale);
    form3_ = new TopTenWindow(form2_.get());
    form4_ = new MessageWindow(form2_.get());
    form5_ = new RulesWindow(form2_.get());
    form6_ = std::make_unique<RecordsTextWindow>();
    form7_ = new AuthorsWindow(form2_.get());
    form2_->setMessageWindow(form4_);
    // The help windows name their sounds relative to the program folder.
    form5_->play_sound = [this](const QString& relative) { play_sound(main.resource(relative)); };
    form7_->play_sound = [this](const QString& relative) { play_sound(main.resource(relative)); };

    inet_ = new InternetTransfer(form2_.get());
    inet_->setObjectName(QStringLiteral("Inet1"));
    records_ = std::make_unique<OnlineRecords>(main, *inet_, *form3_, settings.records_host, outbox_file());
    if (const auto listen = RecordsServerLauncher::local_address(
            settings.records_host, QStringLiteral(FORTAKLYA_DEFAULT_RECORDS_HOST)))
        if (const auto setup = RecordsServerLauncher::find(*listen, program_folder))
            records_server_ = new RecordsServerLauncher(*setup, this);
    music_ = std::make_unique<Music>(main, rng, *form1_->MMC1(), *sound_);
    sound_->setSwitch(form2_->sounds());
    music_->setSwitch(form2_->music());

    TableWindow::Hooks table_hooks;
    table_hooks.play_sound = play;
    table_hooks.Save = [this] { records_->Save(); };
    table_hooks.ten_Click = [this] { records_->ten_Click(); };
    table_hooks.Rules_Click = [this, play] {
        play(main.resource(QStringLiteral("sounds/button.wav")));
        form5_->exec();
    };
    table_hooks.Autors_Click = [this, play] {
        play(main.resource(QStringLiteral("sounds/button.wav")));
        form7_->exec();
    };
    table_hooks.music_Click = [this] { music_->music_Click(); };
    table_hooks.quit_game = [this] { quit_game(); };
    form2_->setHooks(table_hooks);

    form6_->on_close = [this] { quit_game(); };

    StartWindow::Hooks start_hooks;
    start_hooks.windows = {
        {form1_.get(), {}},
        {form2_.get(), [this] { form2_->Form_Load(); }},
        {form3_, {}},
        {form4_, {}},
        {form5_, [this] { form5_->Form_Load(); }},
        {form6_.get(), {}},
        {form7_, [this] { form7_->Form_Load(); }},
    };
    start_hooks.switch_sound_and_music_on = [this] {
        form2_->sounds()->setChecked(preferences_.sounds());
        form2_->music()->setChecked(preferences_.music());
    };
    connect(form2_->sounds(), &QAction::toggled, this, [this](bool on) { preferences_.set_sounds(on); });
    connect(form2_->music(), &QAction::toggled, this, [this](bool on) { preferences_.set_music(on); });
    start_hooks.Music_change = [this] { music_->Music_change(); };
    start_hooks.Records = [this] {
        // The game may have to start its own records server first, in the background.
        if (records_server_)
            records_server_->ensure([this] { records_->Records(); });
        else
            records_->Records();
    };
    start_hooks.play_sound = play;
    start_hooks.show_table = [this] {
        // The name offered next time; the stand-in for no name is not one.
        if (main.player_name != QLatin1String("Anonymous"))
            preferences_.set_last_name(main.player_name);
        form2_->setWindowTitle(texts::kGameName + QStringLiteral(" (") + main.player_name + u')');
        centre_on_screen(form2_.get());
        form2_->show();
        form2_->activateWindow();
    };
    start_hooks.quit_game = [this] { quit_game(); };
    form1_->setHooks(start_hooks);
    if (const QString name = preferences_.last_name(); !name.isEmpty())
        form1_->Text1()->setText(name);

    make_scale(settings);

    close_requests_ = std::make_unique<CloseRequests>(
        QList<QWidget*>{form1_.get(), form2_.get(), form6_.get()}, [this] { quit_game(); });

    // A window open over the table takes the table's keys; Ctrl+X is heard here instead.
    QCoreApplication::instance()->installEventFilter(this);
}

Program::~Program()
{
    QCoreApplication::instance()->removeEventFilter(this);
    scale_.reset();
    close_requests_.reset();
    // The dialogs belong to the table window; the rest go in reverse order of making.
    records_.reset();
    music_.reset();
    form6_.reset();
    form2_.reset();
    form1_.reset();
}

QString Program::outbox_file()
{
    // Unsent records belong to the player, beside the other data the desktop keeps for us.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/unsent-records.txt");
}

void Program::make_scale(const Settings& settings)
{
    // Fitted to the table window at its layout size, menu bar included.
    const QSize table = form2_->sizeHint();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : table;
    const double initial = settings.scale ? *settings.scale : fitting_scale(table, available);
    scale_ = std::make_unique<Scale>(initial, std::max(initial, largest_scale(table, available)));
    for (QWidget* window : {static_cast<QWidget*>(form1_.get()), static_cast<QWidget*>(form2_.get()),
                            static_cast<QWidget*>(form6_.get())})
        scale_->add_window(window);
    // A zoom the player chose is kept; back at the fitted size, the next screen decides again.
    if (!settings.scale) {
        if (const std::optional<double> saved = preferences_.scale())
            scale_->set_factor(*saved);
        connect(scale_.get(), &Scale::changed, this, [this](double factor) {
            preferences_.set_scale(factor == scale_->initial() ? std::nullopt : std::optional(factor));
        });
    }
}

void Program::play_sound(const QString& path)
{
    sound_->play_sound(path);
}

bool Program::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && form2_ && form2_->isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* modal = QApplication::activeModalWidget();
        // Only over the table: in the start window Ctrl+X still cuts the typed name.
        if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_X) && modal
            && modal != form2_.get() && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == modal) {
            quit_game();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Program::start()
{
    form1_->Form_Load();
    centre_on_screen(form1_.get());
    form1_->show();
    form1_->activateWindow();
    // What the last run could not deliver goes out now, in the background.
    records_->outbox().load();
}

void Program::quit_game()
{
    // The windows' close handlers lead back here while it runs; it runs once.
    if (quitting_)
        return;
    quitting_ = true;
    // A record still on its way is kept for the next start.
    records_->outbox().write_file();
    MusicPlayer* mmc = form1_->MMC1();
    mmc->command(QStringLiteral("stop"));
    mmc->command(QStringLiteral("close"));
    for (QWidget* window : std::initializer_list<QWidget*>{form1_.get(), form2_.get(), form3_, form4_,
                                                           form5_, form6_.get(), form7_})
        window->hide();
    if (end_process)
        end_process();
}

} // namespace fortaklya
