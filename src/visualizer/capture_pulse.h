#pragma once

// Loopback capture from a PulseAudio server (PipeWire's pulse server too). The
// default output device is the server's default sink; the loopback devices are
// the monitor sources, named "<sink>.monitor". libpulse is loaded at run time.
// Plain C++.

#include "visualizer/capture_backend.h"

#include <memory>
#include <string>

namespace lumistrip {

// The file name of the libpulse library that cannot be loaded, or "".
std::string missing_pulse_library();
std::unique_ptr<CaptureBackend> make_pulse_capture_backend();

}  // namespace lumistrip
