#pragma once

// For tests that build a whole TrayApp, which makes its own QApplication:
// the process arguments it is given, and audio capture on the scripted
// backend for the length of one test.

#include "visualizer/audio_capture.h"
#include "visualizer/audio_processor.h"
#include "support/capture_fake.h"

#include <memory>
#include <utility>

namespace lumistrip::testing {

// Arguments for TrayApp(argc, argv); QApplication keeps references to them.
struct AppArguments {
    int argc = 1;
    char arg0[16] = "lumistrip-test";
    char* argv[2] = {arg0, nullptr};
};

// Audio capture available (or not) on the scripted backend; undone at the end.
class FakeAudio {
public:
    // Two constructors rather than a default argument: mingw's GCC 12 warns
    // about the default script's strings when it is a temporary of the caller.
    explicit FakeAudio(bool available) : FakeAudio(available, FakeCaptureScript()) {}
    FakeAudio(bool available, const FakeCaptureScript& script) : log(std::make_shared<FakeCaptureLog>()) {
        audio_capture_available = available;
        set_capture_backend_factory(fake_capture_factory(script, log));
    }
    ~FakeAudio() {
        audio_capture_available = false;
        set_capture_backend_factory({});
    }
    FakeAudio(const FakeAudio&) = delete;
    FakeAudio& operator=(const FakeAudio&) = delete;

    std::shared_ptr<FakeCaptureLog> log;
};

}  // namespace lumistrip::testing
