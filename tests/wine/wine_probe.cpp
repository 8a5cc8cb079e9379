// Looks at the running Windows program from outside, through Win32 queries,
// for the tests under wine. One command a run; the answer is printed as plain
// words and numbers, one line each.
//
//   wine_probe taskbar          "left top right bottom" of Shell_TrayWnd
//   wine_probe windows EXE      the visible top-level windows of the process
//                               whose image is EXE: "hwnd left top right bottom
//                               exstyle topmost class"
//   wine_probe overlay EXE      the one of those that is layered and
//                               click-through: "left top right bottom topmost"
//   wine_probe pid EXE          the Windows process id, or nothing
//   wine_probe manifest FILE    the process manifest built into the program
//                               FILE (resource 1 of type RT_MANIFEST), as is
//   wine_probe stubborn SECONDS a window of the program's close-target class
//                               that ignores WM_CLOSE, kept for SECONDS: a
//                               program that does not end when asked

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Window {
    HWND handle;
    RECT rect;
    LONG exstyle;
    std::wstring klass;
};

std::wstring window_class(HWND w) {
    wchar_t name[256] = {};
    GetClassNameW(w, name, 256);
    return name;
}

Window describe(HWND w) {
    Window d{w, {}, GetWindowLongW(w, GWL_EXSTYLE), window_class(w)};
    GetWindowRect(w, &d.rect);
    return d;
}

void print(const Window& d) {
    std::printf("%p %ld %ld %ld %ld 0x%lx %d %ls\n", static_cast<void*>(d.handle), d.rect.left, d.rect.top,
                d.rect.right, d.rect.bottom, static_cast<unsigned long>(d.exstyle),
                (d.exstyle & WS_EX_TOPMOST) ? 1 : 0, d.klass.c_str());
}

DWORD process_id(const wchar_t* image) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok && !found; ok = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, image) == 0) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

std::vector<Window> process_windows(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<Window> found;
    } search{pid, {}};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == s->pid && IsWindowVisible(w)) s->found.push_back(describe(w));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Prints the manifest resource of the executable at `path`, as Windows reads
// it when the program starts.
int print_manifest(const wchar_t* path) {
    HMODULE image = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) return 1;
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    HGLOBAL loaded = found ? LoadResource(image, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes) std::fwrite(bytes, 1, SizeofResource(image, found), stdout);
    FreeLibrary(image);
    return bytes ? 0 : 1;
}

int keep_stubborn_window(int seconds) {
    WNDCLASSW klass{};
    klass.lpfnWndProc = [](HWND w, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        return message == WM_CLOSE ? 0 : DefWindowProcW(w, message, wparam, lparam);
    };
    klass.hInstance = GetModuleHandleW(nullptr);
    klass.lpszClassName = L"LumistripCloseTarget";
    if (!RegisterClassW(&klass)) return 1;
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, klass.lpszClassName, L"stubborn", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, klass.hInstance, nullptr);
    if (!window) return 1;
    std::puts("ready");
    std::fflush(stdout);
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    while (GetTickCount64() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    DestroyWindow(window);
    return 0;
}

int usage() {
    std::fputs("usage: wine_probe taskbar | windows EXE | overlay EXE | pid EXE | manifest FILE | stubborn SECONDS\n",
               stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return usage();
    const std::wstring command = argv[1];
    if (command == L"taskbar") {
        HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
        RECT r;
        if (!taskbar || !GetWindowRect(taskbar, &r)) return 1;
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        return 0;
    }
    if (argc < 3) return usage();
    if (command == L"manifest") return print_manifest(argv[2]);
    if (command == L"stubborn") return keep_stubborn_window(_wtoi(argv[2]));
    const DWORD pid = process_id(argv[2]);
    if (command == L"pid") {
        if (!pid) return 1;
        std::printf("%lu\n", static_cast<unsigned long>(pid));
        return 0;
    }
    if (!pid) return 1;
    if (command == L"windows") {
        for (const Window& w : process_windows(pid)) print(w);
        return 0;
    }
    if (command == L"overlay") {
        for (const Window& w : process_windows(pid)) {
            const LONG clickthrough = WS_EX_LAYERED | WS_EX_TRANSPARENT;
            if ((w.exstyle & clickthrough) != clickthrough) continue;
            std::printf("%ld %ld %ld %ld %d\n", w.rect.left, w.rect.top, w.rect.right, w.rect.bottom,
                        (w.exstyle & WS_EX_TOPMOST) ? 1 : 0);
            return 0;
        }
        return 1;
    }
    return usage();
}
