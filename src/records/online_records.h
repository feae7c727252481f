#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace fortaklya {

class InternetTransfer;
class TopTenWindow;
struct MainGlobals;

// The online top ten: download and display, and the submission of a won bank.
class OnlineRecords : public QObject {
    Q_OBJECT
public:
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

private:
    MainGlobals& main_;
    InternetTransfer& inet_;
    TopTenWindow& form3_;
    QString host_;
};

} // namespace fortaklya
