// The PortAudio backend following the default output, on a scripted PortAudio
// and a scripted watch (Windows' notification client stands behind the real
// one; wine has no loopback capture to try it on). Its WASAPI host has two
// output devices, each with a loopback device that plays a tone of its own:
// "Speakers" (2 channels, 48 kHz, 1 kHz) and "Headset" (1 channel, 16 kHz,
// 3 kHz). Like PortAudio itself, the scripted one learns which is the default
// only when it starts.

#include "visualizer/capture_portaudio_api.h"
#include "visualizer/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace lumistrip;

namespace {

namespace scripted {

constexpr double PI = 3.14159265358979323846;
constexpr PaError FAILED = paInternalError;

struct Output {
    PaDeviceInfo output;
    PaDeviceInfo loopback;
    double tone;
};

std::mutex mutex;
std::vector<std::string> log;
Output devices[2] = {
    {{2, "Speakers", 0, 0, 2, 0.01, 0.01, 0.1, 0.1, 48000.0},
     {2, "Speakers [Loopback]", 0, 2, 0, 0.01, 0.01, 0.1, 0.1, 48000.0}, 1000.0},
    {{2, "Headset", 0, 0, 1, 0.01, 0.01, 0.1, 0.1, 16000.0},
     {2, "Headset [Loopback]", 0, 1, 0, 0.01, 0.01, 0.1, 0.1, 16000.0}, 3000.0},
};
PaDeviceIndex system_default = 0;  // output device 0 or 2, or paNoDevice
PaDeviceIndex started_default = paNoDevice;  // what Pa_Initialize saw
bool read_fails = false;
int stream_token;
PaDeviceIndex opened = paNoDevice;
int opened_channels = 0;
double opened_rate = 0;
long long frames_read = 0;
bool watch_changed = false;

void enter(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(call);
}

// Device 2 x n is output n, 2 x n + 1 its loopback device.
const PaDeviceInfo* device(PaDeviceIndex index) {
    if (index < 0 || index >= 4) return nullptr;
    return index % 2 == 0 ? &devices[index / 2].output : &devices[index / 2].loopback;
}

PaError initialize() {
    enter("Pa_Initialize");
    started_default = system_default;
    return paNoError;
}
PaError terminate() {
    enter("Pa_Terminate");
    return paNoError;
}
const char* error_text(PaError code) {
    switch (code) {
    case paInvalidDevice: return "Invalid device";
    case FAILED: return "Scripted failure";
    default: return "Unexpected error code";
    }
}
PaHostApiIndex host_api_index(PaHostApiTypeId) { return 0; }
const PaHostApiInfo* host_api_info(PaHostApiIndex) {
    static PaHostApiInfo info;
    info = PaHostApiInfo{1, paWASAPI, "Windows WASAPI", 4, -1, started_default};
    return &info;
}
PaDeviceIndex device_count() { return 4; }
const PaDeviceInfo* device_info(PaDeviceIndex index) { return device(index); }
int is_loopback(PaDeviceIndex index) { return index % 2 == 1 ? 1 : 0; }
PaError open_stream(PaStream** stream, const PaStreamParameters* input, const PaStreamParameters*, double rate,
                    unsigned long, PaStreamFlags, PaStreamCallback*, void*) {
    enter("Pa_OpenStream " + std::to_string(input->device) + " " + std::to_string(input->channelCount) + " " +
          std::to_string(static_cast<int>(rate)));
    *stream = &stream_token;
    opened = input->device;
    opened_channels = input->channelCount;
    opened_rate = rate;
    frames_read = 0;
    return paNoError;
}
PaError start_stream(PaStream*) {
    enter("Pa_StartStream");
    return paNoError;
}
// The opened device's tone, at its rate, in every channel.
PaError read_stream(PaStream*, void* buffer, unsigned long frames) {
    if (read_fails) return FAILED;
    auto* out = static_cast<std::int16_t*>(buffer);
    const double tone = devices[opened / 2].tone;
    for (unsigned long i = 0; i < frames; ++i, ++frames_read)
        for (int c = 0; c < opened_channels; ++c)
            *out++ = static_cast<std::int16_t>(std::lround(8000 * std::sin(2 * PI * tone * frames_read / opened_rate)));
    return paNoError;
}
PaError stop_stream(PaStream*) {
    enter("Pa_StopStream");
    return paNoError;
}
PaError close_stream(PaStream*) {
    enter("Pa_CloseStream");
    return paNoError;
}

class Watch final : public DefaultOutputWatch {
public:
    Watch() { enter("watch begins"); }
    ~Watch() override { enter("watch ends"); }
    bool changed() override {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(watch_changed, false);
    }
};

PortAudioApi api() {
    PortAudioApi a;
    a.initialize = initialize;
    a.terminate = terminate;
    a.error_text = error_text;
    a.host_api_index = host_api_index;
    a.host_api_info = host_api_info;
    a.device_count = device_count;
    a.device_info = device_info;
    a.open_stream = open_stream;
    a.start_stream = start_stream;
    a.read_stream = read_stream;
    a.stop_stream = stop_stream;
    a.close_stream = close_stream;
    a.is_loopback = is_loopback;
    a.watch_default_output = [] { return std::make_unique<Watch>(); };
    return a;
}

// The calls since the last look.
std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(log, {});
}

}  // namespace scripted

// The bar that a tone lights in a 48 kHz stereo block, as the worker sees it.
std::size_t loudest_bar(const std::vector<std::int16_t>& block) {
    const auto heights = *compute_bar_heights(block, 48000, 64, 100);
    return static_cast<std::size_t>(std::max_element(heights.begin(), heights.end()) - heights.begin());
}

class FollowDefault : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::system_default = 0;
        scripted::read_fails = false;
        scripted::watch_changed = false;
        backend = make_portaudio_capture_backend(scripted::api());
        // What the worker does.
        backend->open_library();
        const DeviceRecord output = backend->default_output_device();
        const auto device = choose_capture_device(output, backend->loopback_devices());
        ASSERT_TRUE(device);
        const StreamFormat format = stream_format(*device);
        backend->open_stream(*device, format.channels, format.rate);
        scripted::calls();
    }

    void TearDown() override {
        backend.reset();
        scripted::calls();
    }

    void switch_to(PaDeviceIndex output) {
        std::lock_guard<std::mutex> lock(scripted::mutex);
        scripted::system_default = output;
        scripted::watch_changed = true;
    }

    // The calls that open and release, reads left out.
    static std::vector<std::string> lifecycle() { return scripted::calls(); }

    std::unique_ptr<CaptureBackend> backend;
    const std::size_t speakers_bar = loudest_bar(tone_of(1000));
    const std::size_t headset_bar = loudest_bar(tone_of(3000));

    static std::vector<std::int16_t> tone_of(double hz) {
        std::vector<std::int16_t> block;
        for (int i = 0; i < FRAMES_PER_BLOCK; ++i)
            for (int c = 0; c < 2; ++c)
                block.push_back(static_cast<std::int16_t>(std::lround(8000 * std::sin(2 * scripted::PI * hz * i / 48000))));
        return block;
    }
};

TEST_F(FollowDefault, TheWatchRunsWithTheStream) {
    ASSERT_NE(speakers_bar, headset_bar);
    EXPECT_EQ(backend->read_block().size(), 2048u);
    backend->close_stream();
    backend->close_library();
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"watch ends", "Pa_StopStream", "Pa_CloseStream", "Pa_Terminate"}));
}

TEST_F(FollowDefault, NoChangeNoReopening) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(loudest_bar(backend->read_block()), speakers_bar);
    EXPECT_EQ(lifecycle(), std::vector<std::string>{});
}

// After a change the next read opens the new default's loopback device, in
// PortAudio's order, and hands its blocks over in the worker's format.
TEST_F(FollowDefault, OpensTheNewDefaultAndBack) {
    EXPECT_EQ(loudest_bar(backend->read_block()), speakers_bar);
    switch_to(2);
    const auto block = backend->read_block();
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"Pa_StopStream", "Pa_CloseStream", "Pa_Terminate",
                                                      "Pa_Initialize", "Pa_OpenStream 3 1 16000", "Pa_StartStream"}));
    EXPECT_EQ(block.size(), 2048u);
    EXPECT_EQ(loudest_bar(block), headset_bar);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(loudest_bar(backend->read_block()), headset_bar);

    switch_to(0);
    const auto back = backend->read_block();
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"Pa_StopStream", "Pa_CloseStream", "Pa_Terminate",
                                                      "Pa_Initialize", "Pa_OpenStream 1 2 48000", "Pa_StartStream"}));
    // The worker's own format again: the blocks pass as read.
    EXPECT_EQ(back, tone_of(1000));
}

TEST_F(FollowDefault, WithoutADefaultSilenceUntilOneComes) {
    switch_to(paNoDevice);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(backend->read_block(), std::vector<std::int16_t>(2048, 0));
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"Pa_StopStream", "Pa_CloseStream", "Pa_Terminate",
                                                      "Pa_Initialize"}));
    switch_to(2);
    EXPECT_EQ(loudest_bar(backend->read_block()), headset_bar);
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"Pa_Terminate", "Pa_Initialize", "Pa_OpenStream 3 1 16000",
                                                      "Pa_StartStream"}));
    backend->close_stream();
    backend->close_library();
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"watch ends", "Pa_StopStream", "Pa_CloseStream", "Pa_Terminate"}));
}

// A read that fails on a stream that follows the default is a device gone:
// silence, then a new try about a second of blocks later.
TEST_F(FollowDefault, AFailedReadIsADeviceGone) {
    scripted::read_fails = true;
    EXPECT_EQ(backend->read_block(), std::vector<std::int16_t>(2048, 0));
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"Pa_StopStream", "Pa_CloseStream"}));
    scripted::read_fails = false;
    std::vector<std::int16_t> block;
    int reads = 0;
    do {
        block = backend->read_block();
        ++reads;
    } while (block == std::vector<std::int16_t>(2048, 0) && reads < 200);
    EXPECT_EQ(loudest_bar(block), speakers_bar);
    EXPECT_EQ(reads, 48000 / FRAMES_PER_BLOCK);
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"Pa_Terminate", "Pa_Initialize", "Pa_OpenStream 1 2 48000",
                                                      "Pa_StartStream"}));
}

// Without a watch, as on Linux, a failed read is the run's failure, as ever.
TEST(FollowDefaultWithoutWatch, AFailedReadFails) {
    PortAudioApi api = scripted::api();
    api.watch_default_output = nullptr;
    scripted::system_default = 0;
    scripted::read_fails = true;
    auto backend = make_portaudio_capture_backend(api);
    backend->open_library();
    backend->open_stream(DeviceRecord{1, "Speakers [Loopback]", 2, 48000.0, true}, 2, 48000);
    try {
        backend->read_block();
        ADD_FAILURE() << "no error";
    } catch (const CaptureError& e) {
        EXPECT_STREQ(e.what(), "Scripted failure");
    }
    scripted::read_fails = false;
    backend.reset();
    scripted::calls();
}

}  // namespace
