#pragma once
#include <QDialog>
#include <functional>

namespace fortaklya {

// The records text window: loaded with the program, never shown by it. When the
// system closes it, the program ends.
class RecordsTextWindow : public QDialog {
    Q_OBJECT
public:
    explicit RecordsTextWindow(QWidget* parent = nullptr);
    std::function<void()> on_close;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace fortaklya
