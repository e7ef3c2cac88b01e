#pragma once
// A pause that keeps the window alive: it runs a local event loop until the
// time is up, so buttons such as "Abbrechen" act during it. It ends early
// when the application is quitting.
#include "util/Clock.h"

namespace rivo::ui {

class EventLoopWaiter : public util::Waiter {
public:
    void waitMs(unsigned ms) override;
};

}  // namespace rivo::ui
