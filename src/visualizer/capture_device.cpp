/*
 * Picks a loopback device to record from and derives its stream format.
 */
#include "visualizer/capture_backend.h"

#include <climits>
#include <cmath>

namespace lumistrip {

std::optional<DeviceRecord> choose_capture_device(const DeviceRecord& default_output,
                                                  const std::vector<DeviceRecord>& loopbacks) {
    if (default_output.isLoopbackDevice) return default_output;
    // The first name containing the output's name wins, in list order.
    for (const DeviceRecord& device : loopbacks)
        if (device.name.find(default_output.name) != std::string::npos) return device;
    return std::nullopt;
}

StreamFormat stream_format(const DeviceRecord& device) {
    // 44100.7 gives 44100, 0.9 becomes 0 and is refused, and NaN fails both comparisons.
    const double rate = std::trunc(device.defaultSampleRate);
    // Converting a rate outside int's range would be undefined.
    if (!(rate >= 1.0 && rate <= INT_MAX)) throw CaptureError("Invalid sample rate");
    return {static_cast<int>(rate), device.maxInputChannels};
}

}  // namespace lumistrip
