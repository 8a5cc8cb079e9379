#pragma once

// One backend in front of two: when the library is opened it takes the
// preferred backend if that one can capture here, else the fallback, and
// passes every later call on to the one it took. The choice is made inside
// open_library, so on the runner's thread like every other call: a sound
// library may tie its start and its end to one thread. Plain C++.

#include "visualizer/capture_backend.h"

#include <functional>
#include <memory>

namespace lumistrip {

// Hands back a backend whose library is already open, or null when it cannot
// capture here (having closed whatever it opened). Throws nothing.
using OpenedBackendFactory = std::function<std::unique_ptr<CaptureBackend>()>;

std::unique_ptr<CaptureBackend> make_fallback_capture_backend(OpenedBackendFactory open_preferred,
                                                              CaptureBackendFactory fallback);

}  // namespace lumistrip
