#pragma once
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace fortaklya {

// The records text window: loaded with the program, never shown by it. When the
// system closes it, the program ends.
class RecordsTextWindow : public QDialog {
    Q_OBJECT
public:
    explicit RecordsTextWindow(QWidget* parent = nullptr);

    QPlainTextEdit* records_box() const { return records_box_; }
    QPushButton* close_button() const { return close_button_; }

signals:
    // The window was closed (by the system, say): the game ends.
    void close_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Without a close box, only the button puts the window away.
    void reject() override {}

private:
    void close_clicked();

    QPlainTextEdit* records_box_;
    QPushButton* close_button_;
};

} // namespace fortaklya
