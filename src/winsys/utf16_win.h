#pragma once

// UTF-8 <-> UTF-16 for the Windows side of the platform layer.

#include <string>

namespace lumistrip {

// False when the text is not valid UTF-8: such text is refused rather than
// passed on with replacement characters.
bool utf8_to_wide(const std::string& text, std::wstring& out);

std::string wide_to_utf8(const wchar_t* text, size_t length);
inline std::string wide_to_utf8(const std::wstring& text) { return wide_to_utf8(text.data(), text.size()); }

}  // namespace lumistrip
