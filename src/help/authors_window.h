#pragma once
#include <QDialog>

namespace fortaklya {

// The authors window.
class AuthorsWindow : public QDialog {
    Q_OBJECT
public:
    explicit AuthorsWindow(QWidget* parent = nullptr);
    void Form_Load();
};

} // namespace fortaklya
