#pragma once

// Loopback capture on the Windows Core Audio API itself: what the default
// output device plays, in the device's mix format, turned into the worker's
// 16-bit blocks. For PortAudio builds that offer no WASAPI loopback devices.
// Windows only.

#include "visualizer/capture_backend.h"
#include "visualizer/output_watch.h"

#include <windows.h>

#include <mmdeviceapi.h>

#include <functional>
#include <memory>

namespace lumistrip {

// What the backend takes from the system: the device enumerator it asks for
// endpoints, and the watch on the default output. Scripted ones in tests.
struct CoreAudioSystem {
    // Hands back a counted reference, or the failure.
    std::function<HRESULT(IMMDeviceEnumerator**)> make_enumerator;
    DefaultOutputWatchFactory watch_default_output;
};

// The system's own.
CoreAudioSystem system_core_audio();

std::unique_ptr<CaptureBackend> make_wasapi_capture_backend();
std::unique_ptr<CaptureBackend> make_wasapi_capture_backend(CoreAudioSystem system);

}  // namespace lumistrip
