#pragma once

// Hears of the system's default output device changing, for a capture stream
// that follows it: the backend asks between reads and opens its stream again
// itself, never from the notification. Plain C++.

#include <functional>
#include <memory>

namespace lumistrip {

class DefaultOutputWatch {
public:
    virtual ~DefaultOutputWatch() = default;
    // Whether the default output device changed since the last call, or
    // since the watch began.
    virtual bool changed() = 0;
};

// Null when the platform cannot tell: the stream then stays on its device.
using DefaultOutputWatchFactory = std::function<std::unique_ptr<DefaultOutputWatch>()>;

#ifdef _WIN32
// Registers a notification client with Windows' device enumerator for as long
// as the watch lives. Made and dropped on one thread; null when registering
// fails.
std::unique_ptr<DefaultOutputWatch> watch_default_output();
#endif

}  // namespace lumistrip
