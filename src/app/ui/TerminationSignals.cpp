/*
 * Turns SIGTERM, SIGINT and SIGHUP into a callback on the Qt event loop: the handler writes one
 * byte into a socket pair, and a notifier on the other end drains it and calls the function.
 */
#include "app/ui/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace rivo::ui {

namespace {
// The one place a signal handler may reach: the write end of the pipe.
int gSignalFd[2] = {-1, -1};

void onSignal(int) {
    char c = 1;
    (void)!::write(gSignalFd[0], &c, 1);
}
}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal_fn, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal_fn)) {
    // A second instance gets no notifier; active() is then false and its destructor changes
    // nothing.
    if (gSignalFd[0] >= 0) return;  // one instance per process
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalFd) != 0) return;
    notifier_ = new QSocketNotifier(gSignalFd[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        // The non-blocking read empties every pending byte, so signals arriving together give one
        // call.
        while (::read(gSignalFd[1], buf, sizeof buf) > 0) {
        }
        if (onSignal_) onSignal_();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    ::close(gSignalFd[0]);
    ::close(gSignalFd[1]);
    gSignalFd[0] = gSignalFd[1] = -1;
}

}  // namespace rivo::ui
