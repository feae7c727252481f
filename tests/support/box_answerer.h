#pragma once
// Answers every message box the moment it opens, as a player who clicks it away would:
// the box that reports a records server nobody listens on, for one.
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

namespace fortaklya::testing {

class BoxAnswerer : public QObject {
public:
    BoxAnswerer()
    {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

} // namespace fortaklya::testing
