#include "visualizer/audio_capture.h"
#include "visualizer/capture_portaudio.h"

namespace lumistrip {

std::string missing_audio_library() { return missing_portaudio_library(); }

std::unique_ptr<CaptureBackend> make_platform_capture_backend() { return make_portaudio_capture_backend(); }

}  // namespace lumistrip
