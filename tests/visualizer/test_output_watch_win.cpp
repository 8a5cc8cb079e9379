// The notification client that tells a capture stream of the default output
// changing, called as Windows calls it, and the watch registered with the
// device enumerator (wine has one too, though no loopback capture). Windows
// only.

#include "visualizer/output_watch.h"
#include "visualizer/output_watch_win.h"

#include <gtest/gtest.h>

using namespace lumistrip;

namespace {

struct Notifier {
    DefaultOutputNotifier* p = new DefaultOutputNotifier;
    ~Notifier() { EXPECT_EQ(p->Release(), 0u); }
};

TEST(DefaultOutputNotifier, RaisesItsFlagForTheOutputsThatCaptureFollows) {
    Notifier n;
    EXPECT_FALSE(n.p->take_change());
    EXPECT_EQ(n.p->OnDefaultDeviceChanged(eRender, eConsole, L"{speakers}"), S_OK);
    EXPECT_TRUE(n.p->take_change());
    EXPECT_FALSE(n.p->take_change());  // once per change
    n.p->OnDefaultDeviceChanged(eRender, eMultimedia, L"{headset}");
    EXPECT_TRUE(n.p->take_change());
    // No default output at all is a change too.
    n.p->OnDefaultDeviceChanged(eRender, eConsole, nullptr);
    EXPECT_TRUE(n.p->take_change());
    // Two changes before a look are one.
    n.p->OnDefaultDeviceChanged(eRender, eConsole, L"{a}");
    n.p->OnDefaultDeviceChanged(eRender, eMultimedia, L"{b}");
    EXPECT_TRUE(n.p->take_change());
    EXPECT_FALSE(n.p->take_change());
}

TEST(DefaultOutputNotifier, LetsEverythingElsePass) {
    Notifier n;
    n.p->OnDefaultDeviceChanged(eRender, eCommunications, L"{headset}");
    n.p->OnDefaultDeviceChanged(eCapture, eConsole, L"{microphone}");
    n.p->OnDefaultDeviceChanged(eCapture, eMultimedia, L"{microphone}");
    EXPECT_EQ(n.p->OnDeviceAdded(L"{usb}"), S_OK);
    EXPECT_EQ(n.p->OnDeviceRemoved(L"{usb}"), S_OK);
    EXPECT_EQ(n.p->OnDeviceStateChanged(L"{usb}", DEVICE_STATE_UNPLUGGED), S_OK);
    EXPECT_EQ(n.p->OnPropertyValueChanged(L"{usb}", PROPERTYKEY{}), S_OK);
    EXPECT_FALSE(n.p->take_change());
}

TEST(DefaultOutputNotifier, CountsItsReferencesAsComDoes) {
    Notifier n;
    void* unknown = nullptr;
    ASSERT_EQ(n.p->QueryInterface(__uuidof(IUnknown), &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<IMMNotificationClient*>(n.p));
    void* client = nullptr;
    ASSERT_EQ(n.p->QueryInterface(__uuidof(IMMNotificationClient), &client), S_OK);
    EXPECT_EQ(client, unknown);
    void* other = &client;
    EXPECT_EQ(n.p->QueryInterface(__uuidof(IMMDevice), &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(n.p->QueryInterface(__uuidof(IUnknown), nullptr), E_POINTER);
    EXPECT_EQ(n.p->AddRef(), 4u);
    EXPECT_EQ(n.p->Release(), 3u);
    EXPECT_EQ(n.p->Release(), 2u);
    EXPECT_EQ(n.p->Release(), 1u);
}

// Registered and let go again on one thread, in either apartment; nothing has
// changed meanwhile.
TEST(DefaultOutputWatch, RegistersWithTheDeviceEnumerator) {
    for (DWORD apartment : {COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED}) {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, apartment)));
        auto watch = watch_default_output();
        ASSERT_NE(watch, nullptr);
        EXPECT_FALSE(watch->changed());
        watch.reset();
        CoUninitialize();
    }
    // On a thread that has not joined an apartment yet, too.
    auto watch = watch_default_output();
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->changed());
}

}  // namespace
