#pragma once

// Loopback capture on the Windows Core Audio API itself: what the default
// output device plays, in the device's mix format, turned into the worker's
// 16-bit blocks. For PortAudio builds that offer no WASAPI loopback devices.
// Windows only.

#include "visualizer/capture_backend.h"

#include <memory>

namespace lumistrip {

std::unique_ptr<CaptureBackend> make_wasapi_capture_backend();

}  // namespace lumistrip
