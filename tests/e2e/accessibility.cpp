#include "e2e/accessibility.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

namespace e2e {

namespace {

constexpr int kTimeoutMs = 3000;
constexpr int kDeepest = 12; // the game's windows are shallow; a loop in the tree stops here

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kTimeoutMs);
}

struct Reference {
    QString service;
    QString path;
};

QList<Reference> children_of(const QDBusConnection& bus, const Reference& of)
{
    const QDBusMessage reply =
        call(bus, of.service, of.path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
    QList<Reference> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        Reference child;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> child.service >> path;
        argument.endStructure();
        child.path = path.path();
        children << child;
    }
    argument.endArray();
    return children;
}

QString name_of(const QDBusConnection& bus, const Reference& of)
{
    const QDBusMessage reply =
        call(bus, of.service, of.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QString role_of(const QDBusConnection& bus, const Reference& of)
{
    const QDBusMessage reply =
        call(bus, of.service, of.path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toString();
}

QRect box_of(const QDBusConnection& bus, const Reference& of)
{
    // Coordinates on the screen (ATSPI_COORD_TYPE_SCREEN).
    const QDBusMessage reply = call(bus, of.service, of.path, QStringLiteral("org.a11y.atspi.Component"),
                                    QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}

Accessible read_tree(const QDBusConnection& bus, const Reference& at, int depth)
{
    Accessible node{name_of(bus, at), role_of(bus, at), {}, box_of(bus, at)};
    if (depth < kDeepest)
        for (const Reference& child : children_of(bus, at))
            node.children << read_tree(bus, child, depth + 1);
    return node;
}

void add_entries(const Accessible& item, const QString& prefix, QStringList& entries)
{
    // A menu item with a submenu holds the menu, and the menu holds the items.
    QList<const Accessible*> items;
    for (const Accessible& child : item.children) {
        if (child.role == QLatin1String("popup menu") || child.role == QLatin1String("menu"))
            for (const Accessible& inner : child.children)
                items << &inner;
        else
            items << &child;
    }
    const QString path = prefix + item.name;
    if (items.isEmpty()) {
        entries << path;
        return;
    }
    for (const Accessible* inner : items)
        if (inner->role != QLatin1String("separator"))
            add_entries(*inner, path + u'/', entries);
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(3000);
}

} // namespace

const Accessible* Accessible::find_role(const QString& wanted) const
{
    if (role == wanted)
        return this;
    for (const Accessible& child : children)
        if (const Accessible* found = child.find_role(wanted))
            return found;
    return nullptr;
}

const Accessible* Accessible::find_name(const QString& wanted) const
{
    if (name == wanted)
        return this;
    for (const Accessible& child : children)
        if (const Accessible* found = child.find_name(wanted))
            return found;
    return nullptr;
}

AccessibilityBus::~AccessibilityBus()
{
    // The launcher ends its accessibility bus as it goes; the session bus goes last.
    stop(launcher_);
    stop(session_);
}

bool AccessibilityBus::start()
{
    session_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!session_.waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!session_address_.contains(u'\n') && clock.elapsed() < 5000 && session_.state() == QProcess::Running) {
        session_.waitForReadyRead(50);
        session_address_ += QString::fromUtf8(session_.readAllStandardOutput());
    }
    session_address_ = session_address_.trimmed();
    if (session_address_.isEmpty())
        return false;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_address_);
    launcher_.setProcessEnvironment(environment);
    launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
    if (!launcher_.waitForStarted(5000))
        return false;
    // Ready once the accessibility bus answers its address.
    const QString name = QStringLiteral("e2e-session-") + QUuid::createUuid().toString(QUuid::Id128);
    QDBusConnection session = QDBusConnection::connectToBus(session_address_, name);
    bool ready = false;
    while (!ready && clock.elapsed() < 10000 && launcher_.state() == QProcess::Running) {
        const QDBusMessage reply = call(session, QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        ready = reply.type() == QDBusMessage::ReplyMessage;
        if (!ready)
            QThread::msleep(50);
    }
    QDBusConnection::disconnectFromBus(name);
    return ready;
}

void AccessibilityBus::add_to(QProcessEnvironment& environment) const
{
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_address_);
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

QList<Accessible> AccessibilityBus::applications() const
{
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128);
    QList<Accessible> found;
    {
        QDBusConnection session = QDBusConnection::connectToBus(session_address_, QStringLiteral("e2e-s-") + suffix);
        const QDBusMessage reply = call(session, QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return found;
        const QString address = reply.arguments().constFirst().toString();
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("e2e-a-") + suffix);
        const Reference root{QStringLiteral("org.a11y.atspi.Registry"),
                             QStringLiteral("/org/a11y/atspi/accessible/root")};
        for (const Reference& application : children_of(bus, root))
            found << read_tree(bus, application, 0);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-a-") + suffix);
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-s-") + suffix);
    return found;
}

QStringList menu_entries(const Accessible& menu_bar)
{
    QStringList entries;
    for (const Accessible& menu : menu_bar.children)
        add_entries(menu, QString(), entries);
    return entries;
}

} // namespace e2e
