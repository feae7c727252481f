#pragma once
#include <QObject>

class QSocketNotifier;

namespace fortaklya {

// SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a closed terminal, Ctrl+C) end the
// game as its own quit does, with the table and the records kept. The handler only
// writes a byte into a socket pair; the event loop reads it and says quit_requested().
// One at a time: a second one while the first lives is refused.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    // The signals go back to what they did before.
    ~QuitSignals() override;

    // Whether the handlers are in place (false when the socket pair could not be made).
    bool installed() const { return notifier_ != nullptr; }

signals:
    void quit_requested(int signal_number);

private:
    void read_signal();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace fortaklya
