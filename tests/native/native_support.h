#pragma once

// Helpers for the platform layer's tests: a throw-away folder, and a place in
// the registry (Windows: a fresh key below HKEY_CURRENT_USER; elsewhere: a
// file store in a throw-away folder) that each test starts from empty.

#include "winsys/registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#define LUMISTRIP_GETPID _getpid
#else
#include <unistd.h>
#define LUMISTRIP_GETPID getpid
#endif

namespace lumistrip::testing {

inline std::string unique_suffix() {
    static std::atomic<int> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::to_string(LUMISTRIP_GETPID()) + "-" + std::to_string(ticks % 1000000007) + "-" +
           std::to_string(++counter);
}

// A new, empty folder under the system's temporary folder, removed with
// everything in it at the end. `name` is part of its name (spaces welcome).
class TempDir {
public:
    explicit TempDir(const std::string& name = "lumistrip test")
        : path_(std::filesystem::temp_directory_path() / std::filesystem::u8path(name + " " + unique_suffix())) {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.u8string(); }

private:
    std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Points the registry operations at an empty place for one test.
class RegistrySandbox {
public:
    RegistrySandbox() {
#ifdef _WIN32
        base_ = "Software\\LumistripTests\\" + unique_suffix();
#else
        set_registry_store_dir(store_.str());
        base_ = "Software\\LumistripTests";
#endif
    }
    ~RegistrySandbox() {
#ifdef _WIN32
        registry_delete_key(base_);
#else
        set_registry_store_dir({});
#endif
    }
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // A key path below the sandbox; nothing exists there yet.
    std::string key(const std::string& below) const { return base_ + "\\" + below; }
#ifndef _WIN32
    const TempDir& store_dir() const { return store_; }
#endif

private:
#ifndef _WIN32
    TempDir store_{"lumistrip store"};
#endif
    std::string base_;
};

}  // namespace lumistrip::testing
