/*
 * Catches the window manager's X11 close requests (WM_PROTOCOLS client messages carrying
 * WM_DELETE_WINDOW) for the listed windows and calls the quit callback in Qt's place. The
 * constructor interns both atoms and installs the native event filter only when the application
 * has an X11 connection. Without XCB support, or off X11, the filter lets every event through.
 * Windows are held by QPointer, so one that has been destroyed is skipped.
 */
#include "shell/close_requests.h"

#include <QCoreApplication>
#include <QGuiApplication>

#ifdef FORTAKLYA_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace fortaklya {

#ifdef FORTAKLYA_HAVE_XCB
namespace {
// With only_if_exists set, a name the server does not know gives atom 0, as does a failed reply;
// the reply is released with free().
quint32 intern(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
    const quint32 atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}
} // namespace
#endif

CloseRequests::CloseRequests(QList<QWidget*> windows, std::function<void()> quit) : quit_(std::move(quit))
{
    for (QWidget* window : windows)
        windows_.push_back(window);
#ifdef FORTAKLYA_HAVE_XCB
    // With no X11 connection the filter is never installed and both atoms stay 0.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    protocols_ = intern(x11->connection(), "WM_PROTOCOLS");
    delete_window_ = intern(x11->connection(), "WM_DELETE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

CloseRequests::~CloseRequests()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CloseRequests::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
#ifdef FORTAKLYA_HAVE_XCB
    if (type != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit of response_type marks an event sent by another client, as these requests are,
    // so it is masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
    // In format 32 the first data word names the protocol, so other WM_PROTOCOLS messages go on to
    // Qt.
    if (client->type != protocols_ || client->format != 32 || client->data.data32[0] != delete_window_)
        return false;
    for (const QPointer<QWidget>& window : windows_) {
        // An uncreated window has no native id; testing the attribute first keeps winId() from
        // creating one.
        if (window && window->testAttribute(Qt::WA_WState_Created) && window->winId() == client->window) {
            // Returning true keeps the event from Qt, so it neither handles nor drops it.
            quit_();
            return true;
        }
    }
#else
    Q_UNUSED(type);
    Q_UNUSED(message);
#endif
    return false;
}

} // namespace fortaklya
