/*
 * Reads JSON text into a JsonValue and writes a JsonValue back as indented text. Reading checks
 * the bytes first, then a recursive-descent Reader moves one cursor forward through them; the
 * members of an object are gathered in Members, which settles repeated keys, before they reach the
 * JSON value. Writing recurses over the value and appends to one string that holds nothing but
 * ASCII. The two directions are matched: NaN, the infinities, lone surrogates and the difference
 * between integers and reals survive a round trip. A syntax error anywhere makes the whole read
 * yield nothing, so callers get no half-read value.
 */
#include "config/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace lumistrip {
namespace {

// Nesting deeper than this is refused rather than risking the stack on a
// hostile or corrupted file.
constexpr int kMaxDepth = 512;

// Strict UTF-8 check: no overlong forms, no encoded surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        uint32_t cp = 0;
        // C0 and C1 are left out because they could only start overlong two-byte forms. That is
        // why the range check further down has no case for a length of two.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop would read
        // past it.
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The lead byte alone does not rule out these cases. E0 80 AF, for example, decodes to
        // 0x2F, which is below 0x800 and so overlong; ED A0 80 decodes to 0xD800, a surrogate.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Appends a code point as UTF-8. Lone surrogates from \u escapes are kept in
// the same three-byte form so that the writer can escape them back unchanged.
void append_utf8(std::string& out, uint32_t cp) {
    // Each continuation byte carries six bits, the lead byte the rest. U+20AC takes the third
    // branch and becomes E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// An object's members in file order while it is read. A key given again keeps
// its first place and takes the new value. Small objects (every real file) are
// searched directly; past SMALL members the keys' hashes go into an open
// table of (hash, position) slots, so a new key costs one look at one slot,
// and the keys themselves are compared only when their hashes agree.
class Members {
public:
    void put(std::string key, JsonValue value) {
        // An empty table means the object is still small. Once the table is built it stays in use
        // until move_into clears it.
        if (slots_.empty() && list_.size() < SMALL) {
            for (auto& member : list_)
                if (member.first == key) {
                    member.second = std::move(value);
                    return;
                }
            list_.emplace_back(std::move(key), std::move(value));
            // The sixteenth member builds a table of 64 slots, a quarter full. From then on this
            // branch is no longer taken.
            if (list_.size() == SMALL) rebuild(4 * SMALL);
            return;
        }
        const std::uint64_t hash = std::hash<std::string>{}(key);
        // The table size is a power of two, so the mask acts as a remainder and also wraps the
        // probe: in 64 slots, 63 is followed by 0.
        std::size_t at = static_cast<std::size_t>(hash) & (slots_.size() - 1);
        for (; slots_[at].position != 0; at = (at + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[at];
            // Equal tags do not prove equal keys, so the key itself has the last word. Probing
            // goes on after a mismatch, because different keys may share a run of slots.
            if (slot.tag == tag_of(hash) && list_[slot.position - 1].first == key) {
                list_[slot.position - 1].second = std::move(value);
                return;
            }
        }
        // The search ended on an empty slot, so the key is new. The member goes in first, because
        // its position counted from 1 is the list's size after the append. With 64 slots, the 33rd
        // member makes 66 > 64 and doubles the table to 128.
        list_.emplace_back(std::move(key), std::move(value));
        hashes_.push_back(hash);
        slots_[at] = {tag_of(hash), static_cast<std::uint32_t>(list_.size())};
        // At most half full, so a search ends soon on an empty slot.
        if (2 * list_.size() > slots_.size()) rebuild(2 * slots_.size());
    }

    // The target must already be a JSON object, since get_ref throws for another kind. The keys
    // have to be distinct, which put() ensures; appending would otherwise leave duplicates in the
    // map. Clearing the three vectors afterwards returns this to the small state.
    void move_into(JsonValue& object) {
        auto& map = object.get_ref<JsonValue::object_t&>();
        map.reserve(list_.size());
        // The ordered map is a vector underneath: appending keys known to be
        // distinct needs none of its searches.
        for (auto& member : list_) map.emplace_back(std::move(member.first), std::move(member.second));
        list_.clear();
        hashes_.clear();
        slots_.clear();
    }

private:
    static constexpr std::size_t SMALL = 16;

    // Eight bytes, so the table of a large object stays small: the low bits
    // of the hash pick the slot, its high half tells most keys apart.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t position = 0;  // in list_, from 1; 0 for an empty slot
    };
    static std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    // `size` is a power of two.
    // The hashes are kept beside the members, so growing the table reads
    // them in order instead of hashing every key again.
    void rebuild(std::size_t size) {
        // Does work only when the table is first built, when the sixteen keys gathered so far have
        // no stored hash. Later put() adds a hash with each new member, so both lists are equally
        // long here.
        for (std::size_t i = hashes_.size(); i < list_.size(); ++i) hashes_.push_back(std::hash<std::string>{}(list_[i].first));
        // Old slots are thrown away rather than moved, because a larger mask sends hashes to
        // different places.
        slots_.assign(size, Slot{});
        for (std::size_t i = 0; i < hashes_.size(); ++i) place(hashes_[i], static_cast<std::uint32_t>(i + 1));
    }

    // Compares no keys, so it may be given only positions of distinct ones. The loop ends because
    // the table keeps empty slots.
    void place(std::uint64_t hash, std::uint32_t position) {
        std::size_t at = static_cast<std::size_t>(hash) & (slots_.size() - 1);
        while (slots_[at].position != 0) at = (at + 1) & (slots_.size() - 1);
        slots_[at] = {tag_of(hash), position};
    }

    // Members are not removed one by one or reordered, so the positions held in slots_ stay valid
    // as the list grows.
    std::vector<std::pair<std::string, JsonValue>> list_;
    std::vector<std::uint64_t> hashes_;  // of list_'s keys, once the table exists
    std::vector<Slot> slots_;
};

// Recursive descent over a borrowed text, which must outlive the reader. Each read_ method starts
// with the cursor on the first character of its item and leaves it just behind the item. After a
// failure the cursor may stand anywhere, so false is passed up to the top; the one exception is
// the surrogate pair in read_string, which restores the cursor itself.
class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    std::optional<JsonValue> read_document() {
        JsonValue value;
        skip_ws();
        if (!read_value(value, 0)) return std::nullopt;
        skip_ws();
        // Text after the value makes the document invalid: "{} x" is refused although the object
        // was read.
        if (p_ != end_) return std::nullopt;
        return value;
    }

private:
    const char* p_;
    const char* end_;

    void skip_ws() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    // Moves the cursor only on a full match, so another reading can be tried from the same place.
    // What follows the word is not looked at: for "truex" the caller meets the x and refuses it.
    bool consume(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        p_ += word.size();
        return true;
    }

    // `depth` counts the containers around this value. The caller has skipped the white space
    // before it.
    bool read_value(JsonValue& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{':
            return read_object(out, depth + 1);
        case '[':
            return read_array(out, depth + 1);
        case '"': {
            std::string s;
            if (!read_string(s)) return false;
            out = std::move(s);
            return true;
        }
        case 't':
            if (!consume("true")) return false;
            out = true;
            return true;
        case 'f':
            if (!consume("false")) return false;
            out = false;
            return true;
        case 'n':
            if (!consume("null")) return false;
            out = nullptr;
            return true;
        // NaN and the two infinities are not standard JSON. They are accepted because format_real
        // writes them in this spelling.
        case 'N':
            if (!consume("NaN")) return false;
            out = std::numeric_limits<double>::quiet_NaN();
            return true;
        case 'I':
            if (!consume("Infinity")) return false;
            out = std::numeric_limits<double>::infinity();
            return true;
        default:
            // A minus sign can start "-Infinity" or a number. When consume fails, the cursor is
            // still on the sign, as read_number needs it.
            if (consume("-Infinity")) {
                out = -std::numeric_limits<double>::infinity();
                return true;
            }
            return read_number(out);
        }
    }

    bool read_object(JsonValue& out, int depth) {
        // The outermost container has depth 1, so 512 nested levels are read and the 513th is
        // refused.
        if (depth > kMaxDepth) return false;
        ++p_;  // '{'
        out = JsonValue::object();
        skip_ws();
        // The empty object is handled apart because the loop demands a key on each turn. For the
        // same reason a trailing comma, as in {"a":1,}, is refused.
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        // ordered_json finds a key by searching all members, so inserting
        // member by member costs the square of their number. The members are
        // gathered here instead, each key found again through a hash map, and
        // handed over at the end in one go.
        Members members;
        for (;;) {
            skip_ws();
            std::string key;
            if (p_ == end_ || *p_ != '"' || !read_string(key)) return false;
            skip_ws();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skip_ws();
            JsonValue member;
            if (!read_value(member, depth)) return false;
            members.put(std::move(key), std::move(member));  // a repeated key keeps its place, takes the last value
            skip_ws();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == '}') {
                ++p_;
                // The members reach `out` only at the closing brace.
                members.move_into(out);
                return true;
            }
            return false;
        }
    }

    bool read_array(JsonValue& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;  // '['
        out = JsonValue::array();
        skip_ws();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            skip_ws();
            JsonValue element;
            // After a comma another element must follow: in "[1,]" the bracket is no start of a
            // value, so the read fails.
            if (!read_value(element, depth)) return false;
            out.push_back(std::move(element));
            skip_ws();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            return false;
        }
    }

    // Takes exactly four digits in either case, the first being the highest: "00e9" gives 0xE9. On
    // a bad digit the cursor has already moved past it, so the caller must give up or go back.
    bool read_hex4(uint32_t& v) {
        if (end_ - p_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Appends the decoded text to `out`. Bytes from 0x80 up are copied unchanged, which relies on
    // parse_json_text having checked the UTF-8 beforehand.
    bool read_string(std::string& out) {
        ++p_;  // opening quote
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;  // raw control characters are not allowed in strings
            if (c != '\\') {
                out += static_cast<char>(c);
                ++p_;
                continue;
            }
            ++p_;
            if (p_ == end_) return false;
            const char e = *p_++;
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t cp = 0;
                if (!read_hex4(cp)) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                    const char* save = p_;
                    p_ += 2;
                    uint32_t low = 0;
                    if (read_hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        // The second escape is then read again by the main loop, which keeps it as
                        // a character of its own or refuses it if its digits are bad.
                        p_ = save;  // not a pair: the high surrogate stands alone
                    }
                }
                append_utf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // Checks the grammar by hand before converting, since from_chars would also take forms JSON
    // forbids, such as leading zeros.
    bool read_number(JsonValue& out) {
        const char* start = p_;
        if (p_ != end_ && *p_ == '-') ++p_;
        if (p_ == end_ || !is_digit(*p_)) return false;
        // Nothing but a point or exponent may follow a leading zero. For "012" the number ends
        // after the 0 and the caller refuses the 1.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && is_digit(*p_)) ++p_;
        }
        bool real = false;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !is_digit(*p_)) return false;
            while (p_ != end_ && is_digit(*p_)) ++p_;
            real = true;
        }
        bool negative_exponent = false;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) negative_exponent = *p_++ == '-';
            if (p_ == end_ || !is_digit(*p_)) return false;
            while (p_ != end_ && is_digit(*p_)) ++p_;
            real = true;
        }
        // Signed is tried first, so unsigned is used just for values above the signed range, such
        // as 9223372036854775808. Config's json_to_int treats the two kinds separately.
        if (!real) {
            int64_t i = 0;
            auto r = std::from_chars(start, p_, i);
            if (r.ec == std::errc() && r.ptr == p_) {
                out = i;
                return true;
            }
            uint64_t u = 0;
            r = std::from_chars(start, p_, u);
            if (r.ec == std::errc() && r.ptr == p_) {
                out = u;
                return true;
            }
            // Beyond 64 bits: kept as the nearest real.
        }
        double d = 0;
        const auto r = std::from_chars(start, p_, d);
        // from_chars leaves `d` untouched in this case, so the value is set by hand: 1e400 becomes
        // Infinity and -1e-400 becomes -0.0.
        if (r.ec == std::errc::result_out_of_range) {
            const bool negative = *start == '-';
            if (negative_exponent)
                d = negative ? -0.0 : 0.0;
            else
                d = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        } else if (r.ec != std::errc() || r.ptr != p_) {
            return false;
        }
        out = d;
        return true;
    }
};

void append_hex_escape(std::string& out, uint32_t unit) {
    static const char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
}

void write_string(std::string& out, const std::string& s) {
    out += '"';
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t len = 1;
        if (c >= 0x80) {
            // Decode leniently: anything malformed is written as U+FFFD.
            if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
            else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
            else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
            else len = 0;
            bool ok = len != 0 && i + len <= n;
            for (size_t k = 1; ok && k < len; ++k) {
                const auto cc = static_cast<unsigned char>(s[i + k]);
                ok = (cc & 0xC0) == 0x80;
                cp = (cp << 6) | (cc & 0x3F);
            }
            if (!ok) {
                cp = 0xFFFD;
                // Only the one bad byte is skipped, so decoding resumes at the next byte and valid
                // text after it is kept.
                len = 1;
            }
        }
        // Must come before the switch: its cases continue the outer loop directly and would
        // otherwise meet the same character again.
        i += len;
        switch (cp) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        default: break;
        }
        if (cp >= 0x20 && cp <= 0x7E) {
            out += static_cast<char>(cp);
        } else if (cp >= 0x10000) {
            const uint32_t v = cp - 0x10000;
            append_hex_escape(out, 0xD800 + (v >> 10));
            append_hex_escape(out, 0xDC00 + (v & 0x3FF));
        } else {
            // Takes control characters without a short escape, 0x7F, and the rest up to 0xFFFF. A
            // lone surrogate stored by append_utf8 also ends here and gets its escape back.
            append_hex_escape(out, cp);
        }
    }
    out += '"';
}

// Used on every platform. save_config opens its file without Qt's text mode, so these bytes are
// not translated again, and skip_ws accepts both.
constexpr const char* kNewline = "\r\n";

// `indent` is the indentation of the line the value starts on. Members go two spaces deeper, and
// the closing bracket returns to `indent`. The value itself begins without a line break, so it can
// follow a key.
void write_value(std::string& out, const JsonValue& v, int indent) {
    switch (v.type()) {
    case JsonValue::value_t::object: {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, member] : v.items()) {
            // The comma is written before each item except the first, so none trails the last one,
            // which the reader would refuse.
            if (!first) out += ',';
            first = false;
            out += kNewline;
            out.append(static_cast<size_t>(indent + 2), ' ');
            write_string(out, key);
            out += ": ";
            write_value(out, member, indent + 2);
        }
        out += kNewline;
        out.append(static_cast<size_t>(indent), ' ');
        out += '}';
        return;
    }
    case JsonValue::value_t::array: {
        if (v.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& element : v) {
            if (!first) out += ',';
            first = false;
            out += kNewline;
            out.append(static_cast<size_t>(indent + 2), ' ');
            write_value(out, element, indent + 2);
        }
        out += kNewline;
        out.append(static_cast<size_t>(indent), ' ');
        out += ']';
        return;
    }
    case JsonValue::value_t::string:
        write_string(out, v.get_ref<const std::string&>());
        return;
    case JsonValue::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        return;
    // Signed and unsigned integers are fetched by their own type, so values above the signed
    // 64-bit range keep their digits.
    case JsonValue::value_t::number_integer:
        out += std::to_string(v.get<int64_t>());
        return;
    case JsonValue::value_t::number_unsigned:
        out += std::to_string(v.get<uint64_t>());
        return;
    case JsonValue::value_t::number_float:
        out += format_real(v.get<double>());
        return;
    default:  // null, and the kinds the file never holds
        out += "null";
        return;
    }
}

}  // namespace

std::optional<JsonValue> parse_json_text(std::string_view text) {
    // A byte order mark is valid UTF-8 and would pass the next check, so it is tested by itself.
    // config_from_text answers a refusal with the defaults.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        return std::nullopt;
    if (!is_valid_utf8(text)) return std::nullopt;
    return Reader(text).read_document();
}

std::string write_json_text(const JsonValue& value) {
    std::string out;
    write_value(out, value, 0);
    return out;
}

// Finite results contain a point or an exponent, so read_number takes them as reals again: 3.0 is
// written "3.0", not "3".
std::string format_real(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    // Shortest round-trip digits, then laid out by the decimal exponent.
    char buf[64];
    // The shortest form needs at most about two dozen characters, so the buffer is large enough
    // and the error code need not be looked at.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const size_t e_pos = sci.find('e');
    // Splits the text into bare digits and an exponent: 123.5 arrives as "1.235e+02" and becomes
    // "1235" and 2.
    std::string digits;
    for (char c : sci.substr(0, e_pos))
        if (c != '.') digits += c;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over.
    std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    // Very small and very large values keep the exponent form: 0.0001 is written out, 0.00001
    // becomes "1e-05", and 1e16 becomes "1e+16".
    if (exponent < -4 || exponent >= 16) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        // The exponent has at least two digits.
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    const int point = exponent + 1;  // digits before the decimal point
    const int ndigits = static_cast<int>(digits.size());
    // Zeros fill the gap after the point: 0.05 has digits "5" and exponent -2, so point is -1 and
    // one zero is added.
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else if (point < ndigits) {
        // The point falls inside the digits: "1235" with point 3 gives "123.5".
        out.append(digits, 0, static_cast<size_t>(point));
        out += '.';
        out.append(digits, static_cast<size_t>(point));
    } else {
        // The digits end at or before the point: 1500 has digits "15" and point 4, so two zeros
        // and ".0" follow. Zero itself comes out as "0.0".
        out += digits;
        out.append(static_cast<size_t>(point - ndigits), '0');
        out += ".0";
    }
    return out;
}

}  // namespace lumistrip
