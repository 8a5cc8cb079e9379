#pragma once

// The sound library behind the capture worker, as one small interface: open
// the library, describe the default output device and the loopback devices,
// open a capture stream, read blocks of 1024 frames, close. Plain C++.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumistrip {

inline constexpr int FRAMES_PER_BLOCK = 1024;

// What the worker knows of one device.
struct DeviceRecord {
    int index = -1;
    std::string name;
    int maxInputChannels = 0;
    double defaultSampleRate = 0.0;
    // An input that delivers what an output device plays.
    bool isLoopbackDevice = false;

    bool operator==(const DeviceRecord& o) const {
        return index == o.index && name == o.name && maxInputChannels == o.maxInputChannels &&
               defaultSampleRate == o.defaultSampleRate && isLoopbackDevice == o.isLoopbackDevice;
    }
};

// A failure that the library reports; what() is its description.
class CaptureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One library instance for one run. Every operation but the two closes throws
// CaptureError. The backend's destructor releases whatever is still open, so a
// backend dropped in the middle of a run leaves nothing behind.
class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;

    virtual void open_library() = 0;
    virtual DeviceRecord default_output_device() = 0;
    // All loopback devices, in the library's enumeration order.
    virtual std::vector<DeviceRecord> loopback_devices() = 0;
    // Opens and starts an input stream of signed 16-bit interleaved samples.
    virtual void open_stream(const DeviceRecord& device, int channels, int rate) = 0;
    // Waits for the next 1024 frames: 1024 x channels values. An input
    // overflow is no failure; the block is returned as read.
    virtual std::vector<std::int16_t> read_block() = 0;
    virtual void close_stream() noexcept = 0;
    virtual void close_library() noexcept = 0;

    // Where the library has a thread of its own that is handed the captured
    // sound (libpulse's threaded main loop), the blocks can be cut and handed
    // on right there, so that no other thread wakes for them. After
    // open_stream: from now on every block goes to `sink`, called on the
    // library's thread (or, once, on the caller's) as soon as it is whole,
    // and read_block delivers none: it only serves the library (following
    // the default output, waiting out a lost server) and returns an empty
    // block once wake() is called. The sink must not throw, and is not
    // called after close_stream. False, and nothing changes, for a backend
    // whose blocks come from read_block only.
    using BlockSink = std::function<void(std::vector<std::int16_t> block)>;
    virtual bool deliver_blocks(BlockSink sink) {
        static_cast<void>(sink);
        return false;
    }
    // From any thread, for as long as the backend exists: while blocks go to
    // a sink, the read_block in progress, or else the next one, returns at
    // once with no block.
    virtual void wake() noexcept {}

    // Whether interrupt() cuts every wait of this backend short. Such a
    // backend's calls are made on the worker's own thread; any other backend's
    // go through a thread of their own, which can be left behind (BackendRunner).
    virtual bool interruptible() const noexcept { return false; }
    // From any thread, for as long as the backend exists: the wait in progress,
    // if any, and every later one end at once with a CaptureError.
    virtual void interrupt() noexcept {}
};

using CaptureBackendFactory = std::function<std::unique_ptr<CaptureBackend>()>;

// The device to capture from: the default output device itself when it is a
// loopback device, otherwise the first loopback device whose name contains the
// default output device's name (case-sensitive). Nothing when none matches.
std::optional<DeviceRecord> choose_capture_device(const DeviceRecord& default_output,
                                                  const std::vector<DeviceRecord>& loopbacks);

// The stream format for a device: its default rate truncated to whole hertz,
// and its input channel count.
struct StreamFormat {
    int rate = 0;
    int channels = 0;
};
// Throws CaptureError for a rate that is not a whole number of hertz from 1 up.
StreamFormat stream_format(const DeviceRecord& device);

}  // namespace lumistrip
