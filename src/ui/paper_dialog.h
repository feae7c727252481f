#pragma once
#include <QDialog>
#include <QRect>
#include <optional>

class QPushButton;

namespace fortaklya {

// What the game's secondary windows share: a fixed size at the zoom, modal over the table,
// a title bar with no minimise or maximise box, the card-table paper (with the rows of a
// list ruled on it) and the buttons the game's own look gives them («Тыц», «okay»).
class PaperDialog : public QDialog {
    Q_OBJECT
public:
    enum class Paper {
        none,  // the system's own background
        suits, // paper with the four suits in its corners
        plain, // paper without them, where the text fills the width
    };
    enum class WayOut {
        any,         // the close box and Escape put the window away as its button does not
        button_only, // no close box, and neither Escape nor the window manager closes it
    };

    // `layout` is the window's size at the zoom of 1, in twips.
    PaperDialog(QWidget* parent, const QString& object_name, QSize layout, Paper paper, WayOut way_out = WayOut::any);

protected:
    // A button in the game's look at `geometry` (twips).
    QPushButton* make_button(const QString& caption, const QString& object_name, QRect geometry);
    // «Тыц», which puts the window away: it has the keyboard when the window opens.
    QPushButton* make_close_button(QRect geometry, const QString& description);
    // The close box and Escape click `button`, so they do exactly what it does (its sound,
    // its handler), as a message box's do.
    void set_escape_button(QPushButton* button);
    // The rows of a list on the paper, in twips: every other one tinted, each ruled.
    void set_paper_rows(int left, int right, int top, int step, int rows);

    void paintEvent(QPaintEvent* event) override;
    void reject() override;

private:
    struct Rows {
        int left, right, top, step, count;
    };
    Paper paper_;
    WayOut way_out_;
    QPushButton* escape_button_ = nullptr;
    std::optional<Rows> rows_;
};

} // namespace fortaklya
