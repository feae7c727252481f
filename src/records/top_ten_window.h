#pragma once
#include <QDialog>

namespace fortaklya {

// The top-ten window.
class TopTenWindow : public QDialog {
    Q_OBJECT
public:
    explicit TopTenWindow(QWidget* parent = nullptr);
};

} // namespace fortaklya
