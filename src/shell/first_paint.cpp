#include "shell/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace fortaklya {

namespace {

class FirstPaintReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            done_ = true;
            // The window's picture reaches the display when this paint's flush ends, just
            // before the next pass of the event loop.
            QTimer::singleShot(0, this, [this] {
                timespec now{}, cpu{};
                clock_gettime(CLOCK_REALTIME, &now);
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                // Wall time for the player; processor time, which a busy machine disturbs less.
                std::fprintf(stderr, "first-paint %lld cpu %lld\n",
                             static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000,
                             static_cast<long long>(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000);
                std::fflush(stderr);
                // Profiling the start alone: the program leaves its event loop as on quitting.
                if (qEnvironmentVariableIntValue("FORTAKLYA_REPORT_FIRST_PAINT") == 2)
                    QCoreApplication::quit();
                QCoreApplication::instance()->removeEventFilter(this);
                deleteLater();
            });
        }
        return false;
    }

private:
    bool done_ = false;
};

} // namespace

void report_first_paint_if_asked()
{
    const int asked = qEnvironmentVariableIntValue("FORTAKLYA_REPORT_FIRST_PAINT");
    if (asked != 1 && asked != 2)
        return;
    auto* reporter = new FirstPaintReporter;
    reporter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(reporter);
}

} // namespace fortaklya
