#pragma once

// Loopback capture through PortAudio's WASAPI host API and its loopback
// devices (a PortAudio build with WASAPI loopback support). PortAudio is
// loaded at run time, and the WASAPI-only loopback query is looked up by name,
// so this also builds where WASAPI does not exist (there a run ends with
// "Host API not found"). Plain C++.

#include "visualizer/capture_backend.h"

#include <memory>
#include <string>

namespace lumistrip {

// The file name of the PortAudio library when it cannot be loaded, or "".
std::string missing_portaudio_library();
std::unique_ptr<CaptureBackend> make_portaudio_capture_backend();

// A PortAudio backend with the library already open, when this PortAudio can
// capture what the system plays: it has the WASAPI host API and answers which
// devices are loopback devices. Otherwise null, with PortAudio terminated
// again if it was started. Throws nothing.
std::unique_ptr<CaptureBackend> open_portaudio_loopback_backend();

}  // namespace lumistrip
