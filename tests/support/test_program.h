#pragma once
// The whole program as the tests drive it: offscreen, without pauses, with a fixed
// seed, its windows made at once and its start run whole by start(), and with a shutdown
// that leaves the test process running.
#include <QMessageBox>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "records/online_records.h"
#include "records/top_ten.h"
#include "shell/program.h"
#include "ui/texts.h"

namespace fortaklya::testing {

// By default the records server is a port nobody listens on.
inline std::unique_ptr<Program> make_test_program(std::uint64_t seed,
                                                  const QString& records_host = QStringLiteral("127.0.0.1:1"))
{
    Settings settings;
    settings.records_host = records_host;
    settings.pause_scale = 0;
    settings.seed = seed;
    settings.scale = 1;
    auto program = std::make_unique<Program>(settings, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
    program->start_at_once();
    return program;
}

// The records' failures reach `heard` instead of the player's failure box; none is shown
// and nothing heard when `heard` is empty.
inline void
hear_records_failures(Program& program,
                      std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)> heard = {})
{
    TopTen& top_ten = program.records().top_ten();
    QObject::disconnect(&top_ten, &TopTen::failed, nullptr, nullptr);
    // The box the program would show: a critical one, titled as every failure box is.
    if (heard)
        QObject::connect(&top_ten, &TopTen::failed, &top_ten, [heard = std::move(heard)](const QString& text) {
            heard(QMessageBox::Critical, texts::kFailureTitle, text);
        });
}

} // namespace fortaklya::testing
