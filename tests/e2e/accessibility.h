#pragma once
// The game as a screen reader meets it: a session bus and an AT-SPI accessibility bus of
// the test's own, and the game's accessible objects read from them by name and role.
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

namespace e2e {

// One accessible object and what it holds, as read at one moment.
struct Accessible {
    QString name;
    QString role; // AT-SPI's role name: "menu bar", "menu", "menu item", "push button"...
    QList<Accessible> children;
    // Where it lies on the screen (AT-SPI's extents); empty when it tells none.
    QRect box;

    // The first object of this role here or below, depth first; nullptr if none.
    const Accessible* find_role(const QString& wanted) const;
    // The first object of this name here or below, depth first; nullptr if none.
    const Accessible* find_name(const QString& wanted) const;
};

class AccessibilityBus {
public:
    AccessibilityBus() = default;
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Starts the session bus and the accessibility bus's launcher.
    bool start();
    // What a program needs to speak on these buses: the session bus's address and Qt's
    // accessibility switched on.
    void add_to(QProcessEnvironment& environment) const;
    // The applications registered on the accessibility bus, each with its tree.
    QList<Accessible> applications() const;

private:
    QProcess session_;
    QProcess launcher_;
    QString session_address_;
};

// The items of every menu on `menu_bar`, as "Menu/Item" (a submenu's as "Menu/Sub/Item");
// a menu with nothing in it as "Menu".
QStringList menu_entries(const Accessible& menu_bar);

} // namespace e2e
