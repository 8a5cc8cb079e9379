#pragma once

// A way for another program, the installer and the uninstaller, to end this
// one through its own Exit, so that an upgrade or removal never leaves the
// theme forced or a setting unwritten. Plain C++.
//
// Windows: a hidden top-level window of the class CLOSE_TARGET_CLASS (top
// level, not message-only, so that FindWindow finds it). A WM_CLOSE sent to
// it is answered at once, and `on_close` then runs from this thread's own
// message loop, once. The installer's script (cmake/packaging/NSIS.template.in)
// names the same class.
// Elsewhere: nothing; the program ends by its signals there.

#include <cstdint>
#include <functional>

namespace lumistrip {

inline constexpr char CLOSE_TARGET_CLASS[] = "LumistripCloseTarget";

class CloseTarget {
public:
    // Made and destroyed on the thread whose message loop runs `on_close`
    // (the GUI thread).
    explicit CloseTarget(std::function<void()> on_close);
    ~CloseTarget();
    CloseTarget(const CloseTarget&) = delete;
    CloseTarget& operator=(const CloseTarget&) = delete;

    // The window's handle, or 0 where there is none.
    std::uintptr_t window() const { return window_; }

private:
    std::function<void()> on_close_;
    bool closing_ = false;
    std::uintptr_t window_ = 0;
    friend struct CloseTargetAccess;
};

}  // namespace lumistrip
