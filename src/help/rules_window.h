#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace fortaklya {

// The rules window: a fixed window over the table with the rules and a "Тыц" button.
class RulesWindow : public QDialog {
    Q_OBJECT
    // The rules exactly as written, lines joined by CR LF; the label shows them with LF.
    Q_PROPERTY(QString rulesText READ rules_text)
public:
    explicit RulesWindow(QWidget* parent = nullptr);

    // Fills Label2 with the rules; loading again gives the same text.
    void Form_Load();
    void Command1_Click();

    QString rules_text() const { return rules_text_; }
    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QPushButton* Command1() const { return command1_; }

    // Plays a sound given relative to the program folder ("sounds/button.wav").
    std::function<void(const QString& relative)> play_sound;

private:
    QString rules_text_;
    QLabel* label1_;
    QLabel* label2_;
    QPushButton* command1_;
};

} // namespace fortaklya
