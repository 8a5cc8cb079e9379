#pragma once

// Whether sound can be captured at all, found out once when the program
// starts, and the platform's capture backend. Plain C++.

#include "visualizer/capture_backend.h"

#include <memory>
#include <string>

namespace lumistrip {

// False until main() sets it from probe_audio_capture(). When false there is
// no visualizer control and no capture worker.
extern bool audio_capture_available;

// Tries to load the platform's sound library. When it cannot be loaded, prints
// "Warning: <library> not found. Audio visualizer will be disabled." on
// standard output and returns false.
bool probe_audio_capture();

// What probe_audio_capture() does with the name from missing_audio_library():
// true for "", otherwise the warning line and false.
bool report_audio_library(const std::string& missing);

// The file name of the platform's sound library that cannot be loaded, or ""
// when everything loads.
std::string missing_audio_library();

// A new backend on the platform's sound library: libpulse on Linux (it also
// serves PipeWire's pulse server); on Windows PortAudio's WASAPI loopback
// devices, or the Core Audio API itself when PortAudio has none.
std::unique_ptr<CaptureBackend> make_platform_capture_backend();

}  // namespace lumistrip
