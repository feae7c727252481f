#include "records/online_records.h"

#include <QApplication>
#include <QLabel>
#include <QUrl>

#include "core/cp1251.h"
#include "core/numtext.h"
#include "core/record_line.h"
#include "records/internet_transfer.h"
#include "records/top_ten_window.h"
#include "table/state.h"

namespace fortaklya {

namespace {

const QString kNoData = QStringLiteral("Нет данных...");
const QString kFailureTitle = QStringLiteral("Внимание!");
// Two lines in the box.
const QString kFailureText = QStringLiteral("Невозможно загрузить результаты!\n"
                                            "Проверьте соединение с Интернет или повторите операцию позже...");

QString from_view(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void show_message_box(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // Over whichever window is active; at start none is shown yet.
    QMessageBox box(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

OnlineRecords::OnlineRecords(MainGlobals& main, InternetTransfer& inet, TopTenWindow& form3,
                             const QString& host, QObject* parent)
    : QObject(parent), message_box(show_message_box), main_(main), inet_(inet), form3_(form3),
      host_(host)
{
}

QString OnlineRecords::records_address() const
{
    return QStringLiteral("http://") + host_ + from_view(kRecordsPath);
}

QString OnlineRecords::save_address() const
{
    return QStringLiteral("http://") + host_ + from_view(kSavePath);
}

std::optional<RecordsTable> OnlineRecords::download_records()
{
    if (inet_.StillExecuting())
        inet_.Cancel();
    inet_.Cancel();
    if (!inet_.StillExecuting())
        records_data = inet_.OpenURL(records_address());
    return read_records(records_data.toStdU16String());
}

void OnlineRecords::Records()
{
    const std::optional<RecordsTable> table = download_records();
    if (!table) {
        // A reply that is no records file tells the player as little as no reply.
        if (message_box)
            message_box(QMessageBox::Critical, kFailureTitle, kFailureText);
        for (int i = 0; i < kRows; ++i) {
            form3_.LblName(i)->setText(kNoData);
            form3_.LblScore(i)->setText(QStringLiteral(" "));
        }
        return;
    }
    for (int i = 0; i < kRows; ++i) {
        const auto row = static_cast<std::size_t>(i);
        form3_.LblName(i)->setText(QString::fromStdString(number_text(i + 1)) + QStringLiteral(". ")
                                   + QString::fromStdU16String(table->names[row]));
        form3_.LblScore(i)->setText(QString::fromStdString(score_text(table->scores[row])));
    }
    main_.record_min = table->scores[kRows - 1];
}

void OnlineRecords::Save()
{
    // Only a bank that could enter the last known top ten is worth a download.
    if (!(main_.bank > 100 && (main_.record_min == 0 || main_.bank >= main_.record_min)))
        return;
    const std::optional<RecordsTable> table = download_records();
    if (!table)
        return;
    for (int i = 0; i < kRows; ++i) {
        top_names[static_cast<std::size_t>(i)] = QString::fromStdU16String(table->names[static_cast<std::size_t>(i)]);
        top_scores[static_cast<std::size_t>(i)] = table->scores[static_cast<std::size_t>(i)];
    }
    beats_record = 0;
    for (int i = 0; i < kRows; ++i) {
        if (static_cast<double>(main_.bank) > top_scores[static_cast<std::size_t>(i)]) {
            beats_record = 1;
            break;
        }
    }
    save_reply.clear();
    if (beats_record == 1)
        send_record();
}

void OnlineRecords::send_record()
{
    main_.record_mark = 1;
    const std::optional<std::u16string> line =
        fortaklya::record_line(main_.record_mark, main_.player_name.toStdU16String(), main_.bank);
    // A bank too wide for its columns would break the line; it is not submitted.
    if (!line)
        return;
    record_line = QString::fromStdU16String(*line);
    save_url = save_address() + QStringLiteral("?") + from_view(kSaveQueryKey) + QStringLiteral("=")
               + record_line;
    encode_src = save_url;
    encode_dst = QString::fromStdU16String(url_encode(encode_src.toStdU16String()));
    save_url = encode_dst;

    // On the wire every byte of the line's windows-1251 form is escaped, so the server
    // reads back exactly the line whatever the name holds ("#", "&", "+", "%"...).
    const std::string query = std::string(kSaveQueryKey) + '=' + percent_encode(encode_cp1251(*line));
    const QByteArray wire = save_address().toUtf8() + '?' + QByteArray::fromStdString(query);
    const QUrl url = QUrl::fromEncoded(wire, QUrl::StrictMode);

    inet_.Cancel();
    if (!inet_.StillExecuting())
        save_reply = inet_.OpenURL(url);
}

void OnlineRecords::ten_Click()
{
    Records();
    form3_.exec();
}

} // namespace fortaklya
