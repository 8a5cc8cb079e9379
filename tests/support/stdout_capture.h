#pragma once

// Collects what the code under test writes to std::cout while it lives.

#include <iostream>
#include <sstream>
#include <string>

namespace lumistrip::testing {

class StdoutCapture {
public:
    StdoutCapture() : old_(std::cout.rdbuf(text_.rdbuf())) {}
    ~StdoutCapture() { std::cout.rdbuf(old_); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

}  // namespace lumistrip::testing
