#pragma once
#include <QDialog>

namespace fortaklya {

// The rules window.
class RulesWindow : public QDialog {
    Q_OBJECT
public:
    explicit RulesWindow(QWidget* parent = nullptr);
    void Form_Load();
};

} // namespace fortaklya
