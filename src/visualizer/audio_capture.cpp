/*
 * Turns the name of a missing sound library into a yes or no, and leaves setting the flag to the
 * caller.
 */
#include "visualizer/audio_capture.h"

#include <iostream>

namespace lumistrip {

bool audio_capture_available = false;

bool probe_audio_capture() { return report_audio_library(missing_audio_library()); }

bool report_audio_library(const std::string& missing) {
    if (missing.empty()) return true;
    std::cout << "Warning: " << missing << " not found. Audio visualizer will be disabled." << std::endl;
    return false;
}

}  // namespace lumistrip
