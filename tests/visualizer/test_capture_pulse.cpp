// The libpulse backend without a server (Linux only; the end-to-end test
// test_pulse_capture runs it against a real one).

#include "visualizer/capture_pulse.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lumistrip;

namespace {

TEST(PulseCapture, NoServerIsAFailureWithTheLibrarysText) {
    ASSERT_EQ(missing_pulse_library(), "");
    setenv("PULSE_SERVER", "unix:/nonexistent/lumistrip-test/native", 1);
    auto backend = make_pulse_capture_backend();
    try {
        backend->open_library();
        ADD_FAILURE() << "connected without a server";
    } catch (const CaptureError& e) {
        EXPECT_STREQ(e.what(), "Connection refused");
    }
    backend.reset();  // releases the half-made connection
    unsetenv("PULSE_SERVER");
}

}  // namespace
