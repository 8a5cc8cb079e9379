// What the registry operations leave in the Windows registry itself, read
// back with the raw calls: types, sizes, and values the program did not write.

#include "native_support.h"
#include "winsys/registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

using namespace lumistrip;
using lumistrip::testing::RegistrySandbox;

namespace {

// The tests write through the registry functions and read back with raw Win32 calls, or plant
// values with raw calls and read them through the functions, so an error made the same way in both
// directions cannot hide. One raw helper reads and another writes, and both pass their UTF-8 paths
// and names through the conversion here, which asks for the length first and then fills a string
// of that size. Each test takes its key paths from its own RegistrySandbox. The last test compares
// handle values to find keys left open.
std::wstring wide(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

// The defaults, REG_NONE and no bytes, are what a caller sees when the key could not be opened.
struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

RawValue query(const std::string& path, const std::string& name) {
    RawValue v;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
    // The first query passes no buffer and only learns the type and the size; the second fills the
    // buffer sized from it.
    DWORD size = 0;
    RegQueryValueExW(key, wide(name).c_str(), nullptr, &v.type, nullptr, &size);
    v.bytes.resize(size);
    RegQueryValueExW(key, wide(name).c_str(), nullptr, &v.type, v.bytes.data(), &size);
    RegCloseKey(key);
    return v;
}

// Type, data and size go to the registry unchecked, so a test can plant a value whose size does
// not fit its type. An existing key is opened rather than replaced, so repeated calls gather
// values under one key. The assertions return from this helper only; the calling test goes on.
void put(const std::string& path, const std::string& name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, wide(path).c_str(), &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(RegistryWin, NumberIsAFourByteDword) {
    RegistrySandbox sandbox;
    const std::string path = sandbox.key("K");
    ASSERT_TRUE(registry_write_number(path, "n", 0x01020304u));
    const RawValue v = query(path, "n");
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD));
    // Lowest byte first: 0x01020304 is stored as 4, 3, 2, 1. Four different bytes make a wrong
    // order visible.
    EXPECT_EQ(v.bytes, (std::vector<BYTE>{4, 3, 2, 1}));
}

TEST(RegistryWin, TextIsUtf16WithItsTerminatingNul) {
    RegistrySandbox sandbox;
    const std::string path = sandbox.key("K");
    ASSERT_TRUE(registry_create_key(path));
    ASSERT_TRUE(registry_set_text(path, "t", u8"Zoë 🐱"));
    const RawValue v = query(path, "t");
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
    // The cat lies beyond the 16-bit range and takes two units, D83D and DC31. That makes six
    // units, so with the NUL the value is 7 * 2 = 14 bytes.
    const std::wstring expected = L"Zo\u00EB \xD83D\xDC31";
    // Has to stop the test on a mismatch, because the lines below read up to index expected.size()
    // in the buffer.
    ASSERT_EQ(v.bytes.size(), (expected.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(v.bytes.data()), expected.size()), expected);
    EXPECT_EQ(reinterpret_cast<const wchar_t*>(v.bytes.data())[expected.size()], L'\0');
}

TEST(RegistryWin, OnlyADwordReadsAsANumber) {
    RegistrySandbox sandbox;
    const std::string path = sandbox.key("K");
    const DWORD four = 4;
    const unsigned long long eight = 8;
    // The right size with the wrong type: four bytes alone do not make a number.
    put(path, "binary", REG_BINARY, &four, sizeof four);
    put(path, "qword", REG_QWORD, &eight, sizeof eight);
    put(path, "big_endian", REG_DWORD_BIG_ENDIAN, &four, sizeof four);
    // The reverse case: the right type, but only two of the four bytes.
    put(path, "short_dword", REG_DWORD, &four, 2);
    // Size 4 is the digit and its NUL, two bytes each.
    put(path, "text", REG_SZ, L"4", 4);
    put(path, "expand", REG_EXPAND_SZ, L"4", 4);
    for (const char* name : {"binary", "qword", "big_endian", "short_dword", "text", "expand"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(registry_read_number(path, name), std::nullopt);
    }
    EXPECT_EQ(registry_read_text(path, "expand"), std::nullopt);
    EXPECT_EQ(registry_read_text(path, "text"), "4");
}

TEST(RegistryWin, TextStoredWithoutItsNulReadsWhole) {
    RegistrySandbox sandbox;
    const std::string path = sandbox.key("K");
    // Six bytes, exactly the three letters. A reader that always dropped the last unit as the NUL
    // would return "ab".
    put(path, "t", REG_SZ, L"abc", 3 * sizeof(wchar_t));
    EXPECT_EQ(registry_read_text(path, "t"), "abc");
}

TEST(RegistryWin, TextThatIsNotUtf8IsRefused) {
    RegistrySandbox sandbox;
    const std::string path = sandbox.key("K");
    ASSERT_TRUE(registry_create_key(path));
    ASSERT_TRUE(registry_set_text(path, "t", "before"));
    // In UTF-8 the byte E9 opens a three-byte sequence, and here nothing follows it. The text has
    // to be rejected before the stored value is touched, since "before" must still be there.
    EXPECT_FALSE(registry_set_text(path, "t", "caf\xE9"));  // Latin-1, not UTF-8
    EXPECT_EQ(registry_read_text(path, "t"), "before");
}

// The handle value the system gives the next key opened. Freed handle slots
// are given out again, so a key left open by an operation moves it on.
HKEY next_handle() {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key);
    RegCloseKey(key);
    // Already closed, so this is only a number to compare and must not be used as a key.
    return key;
}

TEST(RegistryWin, EveryPathClosesItsKey) {
    RegistrySandbox sandbox;
    const std::string path = sandbox.key("K");
    const std::string missing = sandbox.key("Missing");
    const DWORD four = 4;
    put(path, "binary", REG_BINARY, &four, sizeof four);
    // Takes the successful paths and the early exits: an absent value, a wrong type, a missing
    // key. Results are ignored, as only the handles matter here. Each round ends with "t" and the
    // subkey deleted again, so every round takes the same paths.
    const auto every_operation = [&] {
        registry_write_number(path, "n", 1);
        registry_read_number(path, "n");
        registry_read_number(path, "absent");
        registry_read_number(path, "binary");
        registry_read_number(missing, "n");
        registry_set_text(path, "t", "text");
        registry_set_text(missing, "t", "text");
        registry_read_text(path, "t");
        registry_read_text(path, "n");
        registry_read_text(missing, "t");
        registry_delete_value(path, "t");
        // Deliberately repeated: the key opens, but the value is already gone.
        registry_delete_value(path, "t");
        registry_delete_value(missing, "t");
        registry_key_exists(path);
        registry_key_exists(missing);
        registry_create_key(sandbox.key("K\\Sub"));
        registry_delete_key(sandbox.key("K\\Sub"));
        registry_delete_key(missing);
    };
    every_operation();  // the first use of HKEY_CURRENT_USER may keep a handle for good
    const HKEY before = next_handle();
    // If any call left its key open, that key would occupy the slot seen in before, and the next
    // handle would come out different.
    for (int i = 0; i < 3; ++i) every_operation();
    EXPECT_EQ(next_handle(), before);
}

}  // namespace
