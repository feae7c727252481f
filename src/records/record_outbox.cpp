#include "records/record_outbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QtGlobal>
#include <algorithm>
#include <variant>

#include "core/cp1251.h"
#include "core/record_line.h"
#include "records/internet_transfer.h"

namespace fortaklya {

namespace {

// A file bigger than this is no outbox of ours.
constexpr qint64 kLargestFile = 64 * 1024;

bool is_record_line(const QString& line)
{
    return std::holds_alternative<RecordEntry>(parse_record_line(line.toStdU16String()));
}

} // namespace

RecordOutbox::RecordOutbox(InternetTransfer& transfer, QString save_address, QString file_path, QObject* parent)
    : QObject(parent), transfer_(transfer), save_address_(std::move(save_address)), file_path_(std::move(file_path))
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &RecordOutbox::send_next);
}

void RecordOutbox::set_retry_delays(int first_ms, int longest_ms)
{
    first_retry_ms_ = first_ms;
    longest_retry_ms_ = longest_ms;
    next_retry_ms_ = first_ms;
}

void RecordOutbox::load()
{
    if (file_path_.isEmpty())
        return;
    QFile file(file_path_);
    if (!file.exists())
        return;
    QStringList lines;
    bool damaged = true;
    if (file.size() <= kLargestFile && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (auto text = decode_utf8(view)) {
            damaged = false;
            const QStringList rows = QString::fromStdU16String(*text).split(u'\n', Qt::SkipEmptyParts);
            for (const QString& row : rows) {
                if (is_record_line(row))
                    lines << row;
                else
                    damaged = true;
            }
        }
    }
    if (damaged)
        qWarning("fortaklya: the unsent records file %s was damaged; kept %lld line(s) of it",
                 qPrintable(file_path_), static_cast<long long>(lines.size()));
    pending_ = lines + pending_;
    while (pending_.size() > kMostLines)
        pending_.removeFirst();
    // A damaged or empty file is replaced by what is worth keeping, or removed.
    if (damaged || pending_.isEmpty())
        write_file();
    send_next();
}

void RecordOutbox::add(const QString& line)
{
    // The server refuses a malformed line whatever happens; it is not worth keeping.
    if (!is_record_line(line)) {
        qWarning("fortaklya: record line not sent, it is malformed: \"%s\"", qPrintable(line));
        return;
    }
    pending_ << line;
    while (pending_.size() > kMostLines)
        pending_.removeFirst();
    write_file();
    // A new record is worth trying at once, even while an older one waits for its retry.
    if (retry_.isActive()) {
        retry_.stop();
        next_retry_ms_ = first_retry_ms_;
    }
    send_next();
}

void RecordOutbox::write_file() const
{
    if (file_path_.isEmpty())
        return;
    if (pending_.isEmpty()) {
        QFile::remove(file_path_);
        return;
    }
    QDir().mkpath(QFileInfo(file_path_).absolutePath());
    QSaveFile file(file_path_);
    if (file.open(QIODevice::WriteOnly)) {
        for (const QString& line : pending_)
            file.write(line.toUtf8() + '\n');
        if (file.commit())
            return;
    }
    qWarning("fortaklya: cannot write the unsent records to %s", qPrintable(file_path_));
}

void RecordOutbox::send_next()
{
    if (sending_ || retry_.isActive() || pending_.isEmpty())
        return;
    const QString line = pending_.first();
    // Every byte of the line's windows-1251 form is escaped, so the server reads back
    // exactly the line whatever the name holds ("#", "&", "+", "%"...).
    const std::string query =
        std::string(kSaveQueryKey) + '=' + percent_encode(encode_cp1251(line.toStdU16String()));
    const QUrl url = QUrl::fromEncoded(save_address_.toUtf8() + '?' + QByteArray::fromStdString(query),
                                       QUrl::StrictMode);
    sending_ = true;
    transfer_.get(url, this, [this, line](const TransferResult& result) {
        sending_ = false;
        // A 4xx refuses this line for good, except the two that only ask to come back later.
        const bool refused = result.status >= 400 && result.status <= 499 && result.status != 408
                             && result.status != 429;
        if (result.ok || refused) {
            if (refused)
                qWarning("fortaklya: the records server refused a record (HTTP %d): \"%s\"", result.status,
                         qPrintable(line));
            // The list may have lost its oldest lines meanwhile; remove this one where it is.
            pending_.removeOne(line);
            write_file();
            next_retry_ms_ = first_retry_ms_;
            emit attempt_ended();
            send_next();
            return;
        }
        retry_.start(next_retry_ms_);
        next_retry_ms_ = std::min(next_retry_ms_ * 2, longest_retry_ms_);
        emit attempt_ended();
    });
}

} // namespace fortaklya
