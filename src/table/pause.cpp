#include "table/pause.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace fortaklya {

void pause_for(double seconds, double scale)
{
    const double length = seconds * scale;
    if (!(length > 0) || !std::isfinite(length)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A precise timer keeps the turn's rhythm; Qt measures it on the monotonic clock.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(std::lround(length * 1000.0)));
    loop.exec(QEventLoop::AllEvents);
}

} // namespace fortaklya
