#pragma once
// The tests' scripted receiver is the queued receiver of the core.
#include "remote/QueuedCaptureLink.h"

namespace rivo::test {
using FakeCaptureLink = remote::QueuedCaptureLink;
}  // namespace rivo::test
