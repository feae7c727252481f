#pragma once
#include <QObject>
#include <QString>

namespace fortaklya {

// The one transfer component every records request goes through.
class InternetTransfer : public QObject {
    Q_OBJECT
public:
    explicit InternetTransfer(QObject* parent = nullptr);
    ~InternetTransfer() override;

    // Stops the running transfer; harmless when none runs.
    void Cancel();
    bool StillExecuting() const;
    // GET `url`; waits (windows keep repainting, user input waits) and returns the body,
    // or an empty text for every failure.
    QString OpenURL(const QString& url);
};

} // namespace fortaklya
