/*
 * Meets both platform-specific needs, the library check and the backend, by forwarding to the
 * pulse code.
 */
#include "visualizer/audio_capture.h"
#include "visualizer/capture_pulse.h"

namespace lumistrip {

std::string missing_audio_library() { return missing_pulse_library(); }

std::unique_ptr<CaptureBackend> make_platform_capture_backend() { return make_pulse_capture_backend(); }

}  // namespace lumistrip
