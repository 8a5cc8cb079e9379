#include "visualizer/audio_capture.h"
#include "visualizer/capture_fallback.h"
#include "visualizer/capture_portaudio.h"
#include "visualizer/capture_wasapi.h"

namespace lumistrip {

std::string missing_audio_library() { return missing_portaudio_library(); }

// PortAudio where it offers WASAPI loopback devices; Core Audio directly where
// it does not, as with mingw's PortAudio, which has only the MME host API.
std::unique_ptr<CaptureBackend> make_platform_capture_backend() {
    return make_fallback_capture_backend(open_portaudio_loopback_backend,
                                         [] { return make_wasapi_capture_backend(); });
}

}  // namespace lumistrip
