#include "visualizer/output_watch.h"
#include "visualizer/output_watch_win.h"

#include <wrl/client.h>

#include <utility>

namespace lumistrip {

HRESULT STDMETHODCALLTYPE DefaultOutputNotifier::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IMMNotificationClient))) {
        *object = static_cast<IMMNotificationClient*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DefaultOutputNotifier::AddRef() { return ++references_; }

ULONG STDMETHODCALLTYPE DefaultOutputNotifier::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE DefaultOutputNotifier::OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) {
    // Communications is the role of calls, which the visualizer does not follow.
    if (flow == eRender && (role == eConsole || role == eMultimedia)) changed_ = true;
    return S_OK;
}

namespace {

using Microsoft::WRL::ComPtr;

class NotifierWatch final : public DefaultOutputWatch {
public:
    NotifierWatch(ComPtr<IMMDeviceEnumerator> enumerator, DefaultOutputNotifier* notifier)
        : enumerator_(std::move(enumerator)), notifier_(notifier) {}

    ~NotifierWatch() override {
        // No notification comes once this returns; then the last references
        // go, and only then the apartment.
        enumerator_->UnregisterEndpointNotificationCallback(notifier_);
        notifier_->Release();
        enumerator_.Reset();
        CoUninitialize();
    }

    NotifierWatch(const NotifierWatch&) = delete;
    NotifierWatch& operator=(const NotifierWatch&) = delete;

    bool changed() override { return notifier_->take_change(); }

private:
    ComPtr<IMMDeviceEnumerator> enumerator_;
    DefaultOutputNotifier* notifier_;
};

}  // namespace

std::unique_ptr<DefaultOutputWatch> watch_default_output() {
    // The watch joins the thread's apartment, whichever it is, and holds it
    // for as long as it lives: a sound library on the same thread (PortAudio)
    // may end its own and start again meanwhile.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (hr == RPC_E_CHANGED_MODE) hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) return nullptr;
    ComPtr<IMMDeviceEnumerator> enumerator;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&enumerator)))) {
        CoUninitialize();
        return nullptr;
    }
    auto* notifier = new DefaultOutputNotifier;
    if (FAILED(enumerator->RegisterEndpointNotificationCallback(notifier))) {
        notifier->Release();
        enumerator.Reset();
        CoUninitialize();
        return nullptr;
    }
    return std::make_unique<NotifierWatch>(std::move(enumerator), notifier);
}

}  // namespace lumistrip
