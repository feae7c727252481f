#pragma once
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "core/records_file.h"

namespace fortaklya {

class InternetTransfer;
class TopTenWindow;
struct MainGlobals;

// The online top ten: download and display, and the submission of a won bank.
class OnlineRecords : public QObject {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    OnlineRecords(MainGlobals& main, InternetTransfer& inet, TopTenWindow& form3,
                  const QString& host, QObject* parent = nullptr);

    // Downloads the records file, fills the top-ten window and sets record_min;
    // a failed download is reported in a message box.
    void Records();
    // After a won bet: submits the bank when it beats a freshly downloaded score.
    void Save();
    // Lays out the record line and sends it.
    void send_record();
    // The menu item "Горячая десятка".
    void ten_Click();

    QString records_address() const;
    QString save_address() const;

    // Shows a message and waits until it is closed; tests answer it themselves.
    std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)> message_box;

    // The working storage of the records, kept between calls.
    QString records_data;                    // the records file as last downloaded
    std::array<QString, kRows> top_names;    // Save's parse, best first (entry 10 at [9])
    std::array<double, kRows> top_scores{};
    int beats_record = 0;                    // 1 when the bank beats one of top_scores
    QString record_line;                     // the 62-character line last laid out
    QString save_url;                        // the save address with the line, table-encoded
    QString encode_src;
    QString encode_dst;
    QString save_reply;                      // the server's answer to the save; unused

private:
    // Cancels whatever runs, downloads the records file into records_data (the old
    // text stays when the component is still busy) and reads it; nullopt when it is
    // no records file, an empty text included.
    std::optional<RecordsTable> download_records();

    MainGlobals& main_;
    InternetTransfer& inet_;
    TopTenWindow& form3_;
    QString host_;
};

} // namespace fortaklya
