/*
 * Waits by running a nested event loop that a single-shot timer or the application's quit ends.
 */
#include "util/ui/EventLoopWaiter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace rivo::ui {

void EventLoopWaiter::waitMs(unsigned ms) {
    auto* app = QCoreApplication::instance();
    // Without an application, or while it closes down, the wait returns at once.
    if (!app || app->closingDown()) return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(ms));
    loop.exec();
}

}  // namespace rivo::ui
