#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace fortaklya {

// The authors window: who made the game. Its button is the only way out, so it has
// no close box and neither Escape nor the window manager closes it.
class AuthorsWindow : public QDialog {
    Q_OBJECT
public:
    explicit AuthorsWindow(QWidget* parent = nullptr);

    // Fills Label1 with the credits; loading again gives the same text.
    void Form_Load();
    void Command1_Click();

    // The credits as written: five lines joined by CR LF (the label shows them with LF).
    QString credits_text() const { return credits_text_; }
    QLabel* Label1() const { return label1_; }
    QPushButton* Command1() const { return command1_; }

    // Plays a sound given relative to the program folder ("sounds/button.wav").
    std::function<void(const QString& relative)> play_sound;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString credits_text_;
    QLabel* label1_;
    QPushButton* command1_;
};

} // namespace fortaklya
