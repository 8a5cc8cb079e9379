#pragma once

// The PortAudio entry points that the PortAudio backend calls, as one table:
// filled from the loaded library, or by a test with scripted functions. Plain
// C++; needs portaudio.h.

#include "visualizer/capture_backend.h"
#include "visualizer/output_watch.h"

#include <portaudio.h>

#include <memory>
#include <string>

namespace lumistrip {

// PaWasapi_IsLoopback: 1 for a WASAPI loopback device. Only Windows builds
// with loopback support have it.
using IsLoopbackFunction = int (*)(PaDeviceIndex);

struct PortAudioApi {
    decltype(&Pa_Initialize) initialize = nullptr;
    decltype(&Pa_Terminate) terminate = nullptr;
    decltype(&Pa_GetErrorText) error_text = nullptr;
    decltype(&Pa_HostApiTypeIdToHostApiIndex) host_api_index = nullptr;
    decltype(&Pa_GetHostApiInfo) host_api_info = nullptr;
    decltype(&Pa_GetDeviceCount) device_count = nullptr;
    decltype(&Pa_GetDeviceInfo) device_info = nullptr;
    decltype(&Pa_OpenStream) open_stream = nullptr;
    decltype(&Pa_StartStream) start_stream = nullptr;
    decltype(&Pa_ReadStream) read_stream = nullptr;
    decltype(&Pa_StopStream) stop_stream = nullptr;
    decltype(&Pa_CloseStream) close_stream = nullptr;
    IsLoopbackFunction is_loopback = nullptr;  // may stay empty: no loopback devices
    // Hears of the default output changing while a stream runs, so that the
    // stream follows it; may stay empty: the stream stays on its device.
    DefaultOutputWatchFactory watch_default_output;
    // The library's file name when it, or one of the functions above, is missing.
    std::string missing;
};

// A PortAudio backend on the given entry points.
std::unique_ptr<CaptureBackend> make_portaudio_capture_backend(const PortAudioApi& api);

}  // namespace lumistrip
