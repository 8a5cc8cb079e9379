/*
 * Converts between UTF-8 and UTF-16 by calling the Win32 converter twice, first for the length and
 * then for the text.
 */
#include "winsys/utf16_win.h"

#include <windows.h>

namespace lumistrip {

bool utf8_to_wide(const std::string& text, std::wstring& out) {
    out.clear();
    // The converter reports a zero length as an error, so empty text is answered here.
    if (text.empty()) return true;
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(),
                               n) == n;
}

std::string wide_to_utf8(const wchar_t* text, size_t length) {
    if (length == 0) return {};
    // With no flags, an unpaired surrogate becomes U+FFFD instead of failing.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace lumistrip
