#pragma once
#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace fortaklya {

// Qt drops a window manager's close request for a window that a modal window covers.
// The windows whose close ends the game must still end it then (the table under a
// message, say), so on X11 their requests are caught before Qt drops them.
class CloseRequests : public QAbstractNativeEventFilter {
public:
    CloseRequests(QList<QWidget*> windows, std::function<void()> quit);
    ~CloseRequests() override;
    // One more window whose close ends the game.
    void add(QWidget* window) { windows_.push_back(window); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    QList<QPointer<QWidget>> windows_;
    std::function<void()> quit_;
    quint32 protocols_ = 0;
    quint32 delete_window_ = 0;
};

} // namespace fortaklya
