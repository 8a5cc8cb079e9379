#pragma once

// The blocks a capture worker delivers, as a test receives them.

#include "visualizer/audio_processor.h"

#include <QObject>

#include <algorithm>
#include <vector>

namespace lumistrip::testing {

// Every block a worker delivers, on the receiver's thread.
class Receiver : public QObject {
public:
    explicit Receiver(AudioProcessor& worker) {
        connect(&worker, &AudioProcessor::data_updated, this,
                [this](const BarHeights& heights) { received.push_back(heights); });
    }
    // Whether the newest block is all silence (none yet: no).
    bool last_is_silent() const;
    std::vector<BarHeights> received;
};

inline bool all_zero(const BarHeights& h) {
    return std::all_of(h.begin(), h.end(), [](double v) { return v == 0.0; });
}

inline bool Receiver::last_is_silent() const { return !received.empty() && all_zero(received.back()); }

inline std::size_t loudest(const BarHeights& h) {
    return static_cast<std::size_t>(std::max_element(h.begin(), h.end()) - h.begin());
}

}  // namespace lumistrip::testing
