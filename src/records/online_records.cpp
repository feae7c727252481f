#include "records/online_records.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "core/numtext.h"
#include "core/record_delivery.h"
#include "core/record_line.h"
#include "records/internet_transfer.h"
#include "records/network.h"
#include "records/record_outbox.h"
#include "records/top_ten_window.h"
#include "ui/state.h"

namespace fortaklya {

namespace {

const QString kNoData = QStringLiteral("Нет данных...");
const QString kFailureTitle = QStringLiteral("Внимание!");
// Two lines in the box.
const QString kFailureText = QStringLiteral("Невозможно загрузить результаты!\n"
                                            "Проверьте соединение с Интернет или повторите операцию позже...");
// Without the network module no connection would help.
const QString kNoNetworkModuleText = QStringLiteral("Невозможно загрузить результаты!\n"
                                                    "Сетевой модуль игры не найден");

QString from_view(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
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

OnlineRecords::OnlineRecords(ProgramState& main, InternetTransfer& transfer, TopTenWindow& top_ten_window,
                             const QString& host, const QString& outbox_file, QObject* parent)
    : QObject(parent), main_(main), transfer_(transfer), top_ten_window_(top_ten_window), host_(host),
      outbox_(new RecordOutbox(transfer, records_address(), save_address(), outbox_file, this))
{
    // A top ten asked for while a record was on its way is fetched once that has ended,
    // so it shows the record.
    connect(outbox_, &RecordOutbox::attempt_ended, this, &OnlineRecords::start_records_download);
    connect(outbox_, &RecordOutbox::decision_ended, this, &OnlineRecords::save_decided);
    start_game();
}

OnlineRecords::~OnlineRecords()
{
    if (failure_box_)
        delete failure_box_.data();
}

QString OnlineRecords::records_address() const
{
    return QStringLiteral("http://") + host_ + from_view(kRecordsPath);
}

QString OnlineRecords::save_address() const
{
    return QStringLiteral("http://") + host_ + from_view(kSavePath);
}

void OnlineRecords::show_failure_box(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // One box at a time: a second failure while the first is up tells nothing new.
    if (failure_box_)
        return;
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, window_in_front());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    failure_box_ = box;
    box->show();
}

void OnlineRecords::set_refreshing(bool on)
{
    refreshing_ = on;
    top_ten_window_.set_refreshing(on);
}

void OnlineRecords::download_top_ten()
{
    set_refreshing(true);
    start_records_download();
}

void OnlineRecords::start_records_download()
{
    if (!refreshing_ || downloading_ || outbox_->busy())
        return;
    downloading_ = true;
    transfer_.get(records_address(), this, [this](const TransferResult& result) {
        downloading_ = false;
        records_data = result.body;
        show_records(records_data);
    });
}

void OnlineRecords::show_records(const QString& body)
{
    set_refreshing(false);
    const std::optional<RecordsTable> table = read_records(body.toStdU16String());
    if (!table) {
        // A reply that is no records file tells the player as little as no reply.
        for (int i = 0; i < kRows; ++i) {
            top_ten_window_.name_label(i)->setText(kNoData);
            top_ten_window_.score_label(i)->setText(QStringLiteral(" "));
        }
        emit failed(QMessageBox::Critical, kFailureTitle, network() ? kFailureText : kNoNetworkModuleText);
        emit records_shown();
        return;
    }
    for (int i = 0; i < kRows; ++i) {
        const auto row = static_cast<std::size_t>(i);
        top_ten_window_.name_label(i)->setText(QString::fromStdString(number_text(i + 1)) + QStringLiteral(". ")
                                               + QString::fromStdU16String(table->names[row]));
        top_ten_window_.score_label(i)->setText(QString::fromStdString(score_text(table->scores[row])));
    }
    record_min = table->scores[kRows - 1];
    emit records_shown();
}

void OnlineRecords::submit_if_record(std::int64_t bank)
{
    // The bank and the name as they are now: the next bet may change the bank before
    // the top ten is read.
    // Only a bank that could enter the last known top ten is worth a look.
    if (!may_enter_top_ten(bank, record_min))
        return;
    if (const std::optional<QString> line = line_of(main_.player_name, bank))
        outbox_->add_undecided(*line, game_id_);
}

void OnlineRecords::start_game()
{
    game_id_ = new_record_id();
}

void OnlineRecords::send_record(std::int64_t bank)
{
    if (const std::optional<QString> line = line_of(main_.player_name, bank))
        outbox_->add(*line, game_id_);
}

std::optional<QString> OnlineRecords::line_of(const QString& name, std::int64_t bank)
{
    // Every line the game sends starts with 1.
    const std::optional<std::u16string> line = fortaklya::record_line(1, name.toStdU16String(), bank);
    // A bank too wide for its columns would break the line; it is not submitted.
    if (!line)
        return std::nullopt;
    record_line = QString::fromStdU16String(*line);
    return record_line;
}

void OnlineRecords::show_top_ten()
{
    download_top_ten();
    top_ten_window_.show();
    top_ten_window_.activateWindow();
}

} // namespace fortaklya
