#pragma once

// The notification client behind watch_default_output(), on its own so that
// its tests can call it as the system would. Windows only.

#include <windows.h>

#include <mmdeviceapi.h>

#include <atomic>

namespace lumistrip {

// Raises a flag when the default render device of the console or the
// multimedia role changes (to none, too); every other notification is let
// pass. The system calls it on a thread of its own and it must not block, so
// raising the flag is all it does. Counted as COM counts: it begins with one
// reference, its maker's, and goes with the last.
class DefaultOutputNotifier final : public IMMNotificationClient {
public:
    DefaultOutputNotifier() = default;
    DefaultOutputNotifier(const DefaultOutputNotifier&) = delete;
    DefaultOutputNotifier& operator=(const DefaultOutputNotifier&) = delete;

    // Whether the flag was up; lowers it.
    bool take_change() { return changed_.exchange(false); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR device) override;
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

private:
    ~DefaultOutputNotifier() = default;

    std::atomic<ULONG> references_{1};
    std::atomic<bool> changed_{false};
};

}  // namespace lumistrip
