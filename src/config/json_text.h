#pragma once

// The configuration file's exact text form: a strict JSON reader with the
// particulars the file format relies on, and a writer that produces the file
// byte for byte (CR LF, two-space indent, pure ASCII, shortest round-trip reals).

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace lumistrip {

using JsonValue = nlohmann::ordered_json;

// Parses one JSON text. Returns nothing when the bytes are not valid UTF-8,
// start with a byte-order mark, are not valid JSON, or carry anything but
// whitespace after the value. NaN, Infinity and -Infinity read as numbers;
// a key given twice keeps its first place and takes its last value; numbers
// with a fraction or an exponent are reals, others whole numbers.
std::optional<JsonValue> parse_json_text(std::string_view text);

// Writes a value in the file's form (no line break after the last brace).
std::string write_json_text(const JsonValue& value);

// The shortest decimal text that reads back to the same double, always with a
// point or an exponent: 0.8, 1.0, 0.0001, 1e-05, 1e+16, NaN, -Infinity.
std::string format_real(double value);

}  // namespace lumistrip
