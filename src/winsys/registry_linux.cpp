// The stand-in for the registry on systems without one: a small text file in
// the configuration folder, read whole and replaced whole on every change.
//
// The file:
//   lumistrip registry 1
//   key<TAB>path
//   number<TAB>path<TAB>name<TAB>decimal
//   text<TAB>path<TAB>name<TAB>text
//   end
// Fields escape backslash, tab, newline and carriage return with a
// backslash. A file that does not follow this exactly, including one cut
// short before its "end" line, reads as an empty store: every value missing.

#include "winsys/registry.h"

#include "winsys/atomic_file.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace lumistrip {
namespace {

// Compared as a whole line, so a file with any other first line reads as an empty store.
constexpr char HEADER[] = "lumistrip registry 1";
constexpr char FOOTER[] = "end";

// is_number decides which of the two other fields counts. A default Value is an empty text.
struct Value {
    bool is_number = false;
    std::uint32_t number = 0;
    std::string text;
};

// Key path -> value name -> value. The root key ("") always exists.
using Store = std::map<std::string, std::map<std::string, Value>>;

// Guards g_dir and each whole load, change and save, so two threads cannot both load the old store
// and lose one change. load, save and store_file do not lock; their callers must already hold it,
// and it is not recursive.
std::mutex g_mutex;
std::string g_dir;

// A key path is parts joined by single backslashes; "" is the root.
bool valid_path(const std::string& path) {
    if (path.empty()) return true;
    if (path.front() == '\\' || path.back() == '\\') return false;
    return path.find("\\\\") == std::string::npos;
}

// The root exists even without an entry in the map, so a true answer does not mean that find will
// succeed.
bool key_exists(const Store& store, const std::string& path) { return path.empty() || store.count(path) != 0; }

// Adds the key and every parent key.
void create_key(Store& store, const std::string& path) {
    // Each backslash ends one parent: for A\B\C this adds A, then A\B, and the last line adds the
    // full path. Indexing the map leaves an existing key's values alone.
    for (size_t pos = path.find('\\'); pos != std::string::npos; pos = path.find('\\', pos + 1))
        store[path.substr(0, pos)];
    if (!path.empty()) store[path];
}

std::string escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Strict inverse of escape: a backslash at the end or before an unknown letter fails, which makes
// parse_store reject the whole file.
bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return false;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // For the last field tab is npos, and npos - start is longer than what remains, so substr
        // takes the rest. An empty line gives one empty field, never none.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool parse_number(const std::string& s, std::uint32_t& out) {
    // The largest 32-bit number has ten digits, and ten digits cannot overflow the 64-bit sum.
    // 4294967295 passes; 4294967296 is as long but fails the range check below.
    if (s.empty() || s.size() > 10) return false;
    std::uint64_t n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFu) return false;
    out = static_cast<std::uint32_t>(n);
    return true;
}

bool parse_store(const std::string& text, Store& store) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != HEADER) return false;
    bool ended = false;
    while (std::getline(in, line)) {
        if (ended) return false;  // nothing may follow the end line
        if (line == FOOTER) {
            ended = true;
            continue;
        }
        const auto fields = split_tabs(line);
        std::string path, name;
        // The path is checked before the kind of line is known; a line without a second field gets
        // "", the valid root, and is refused in the last branch.
        if (fields.empty() || !unescape(fields.size() > 1 ? fields[1] : std::string(), path) || !valid_path(path))
            return false;
        if (fields[0] == "key" && fields.size() == 2) {
            create_key(store, path);
        } else if ((fields[0] == "number" || fields[0] == "text") && fields.size() == 4) {
            // A value must come after its key's line, except for the root, which has none.
            // format_store writes in that order.
            if (!unescape(fields[2], name) || !key_exists(store, path)) return false;
            Value v;
            v.is_number = fields[0] == "number";
            if (v.is_number ? !parse_number(fields[3], v.number) : !unescape(fields[3], v.text)) return false;
            store[path][name] = std::move(v);
        } else {
            return false;
        }
    }
    return ended;
}

std::string format_store(const Store& store) {
    std::string out = std::string(HEADER) + '\n';
    for (const auto& [path, values] : store) {
        // The root gets no key line because it always exists; its values are still written, with
        // an empty path field.
        if (!path.empty()) out += "key\t" + escape(path) + '\n';
        for (const auto& [name, v] : values) {
            out += v.is_number ? "number\t" : "text\t";
            out += escape(path) + '\t' + escape(name) + '\t';
            out += v.is_number ? std::to_string(v.number) : escape(v.text);
            out += '\n';
        }
    }
    return out + FOOTER + '\n';
}

std::string store_file() { return g_dir + '/' + REGISTRY_STORE_FILE; }

// The store as the file holds it; empty when the file is missing or corrupt.
Store load() {
    Store store;
    if (g_dir.empty()) return store;
    std::ifstream in(store_file(), std::ios::binary);
    if (!in) return store;
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) return store;
    // Parsing fills the store as it goes, so a failure midway leaves entries behind that must be
    // cleared.
    if (!parse_store(text.str(), store)) store.clear();
    return store;
}

// Writes the whole store beside the file, then renames it over the file, so
// a reader sees either the old store or the new one, never a part.
bool save(const Store& store) {
    if (g_dir.empty()) return false;
    return write_file_atomically(store_file(), format_store(store));
}

// The result points into `store` and is valid only while that store lives unchanged, so callers
// keep the loaded store in a local. A missing key and a missing value both give null.
const Value* find_value(const Store& store, const std::string& path, const std::string& name) {
    const auto key = store.find(path);
    if (key == store.end()) return nullptr;
    const auto value = key->second.find(name);
    return value == key->second.end() ? nullptr : &value->second;
}

}  // namespace

std::optional<std::uint32_t> registry_read_number(const std::string& path, const std::string& name) {
    try {
        std::lock_guard lock(g_mutex);
        const Store store = load();
        const Value* v = find_value(store, path, name);
        // A text value under this name counts as missing; it is not converted.
        if (!v || !v->is_number) return std::nullopt;
        return v->number;
    } catch (...) {
        return std::nullopt;
    }
}

bool registry_write_number(const std::string& path, const std::string& name, std::uint32_t value) {
    try {
        std::lock_guard lock(g_mutex);
        if (!valid_path(path)) return false;
        Store store = load();
        create_key(store, path);
        Value v;
        v.is_number = true;
        v.number = value;
        // Assigns a whole new Value, so an earlier text under the same name leaves nothing behind.
        store[path][name] = v;
        return save(store);
    } catch (...) {
        return false;
    }
}

bool registry_set_text(const std::string& path, const std::string& name, const std::string& text) {
    try {
        std::lock_guard lock(g_mutex);
        Store store = load();
        if (!valid_path(path) || !key_exists(store, path)) return false;
        // is_number keeps its default of false, which marks the value as text.
        Value v;
        v.text = text;
        store[path][name] = v;
        return save(store);
    } catch (...) {
        return false;
    }
}

bool registry_delete_value(const std::string& path, const std::string& name) {
    try {
        std::lock_guard lock(g_mutex);
        Store store = load();
        if (!valid_path(path) || !key_exists(store, path)) return false;
        const auto key = store.find(path);
        // The root passes key_exists without being in the map, so the end check is needed before
        // key is used. With nothing erased, the file is not rewritten.
        if (key == store.end() || key->second.erase(name) == 0) return true;  // nothing to remove
        return save(store);
    } catch (...) {
        return false;
    }
}

std::optional<std::string> registry_read_text(const std::string& path, const std::string& name) {
    try {
        std::lock_guard lock(g_mutex);
        const Store store = load();
        const Value* v = find_value(store, path, name);
        if (!v || v->is_number) return std::nullopt;
        return v->text;
    } catch (...) {
        return std::nullopt;
    }
}

bool registry_create_key(const std::string& path) {
    try {
        std::lock_guard lock(g_mutex);
        if (!valid_path(path)) return false;
        Store store = load();
        // Nothing needs saving for an existing key. The folder test matters for the root, which
        // exists even when no folder is set and must still fail then.
        if (key_exists(store, path)) return !g_dir.empty();
        create_key(store, path);
        return save(store);
    } catch (...) {
        return false;
    }
}

bool registry_delete_key(const std::string& path) {
    try {
        std::lock_guard lock(g_mutex);
        if (path.empty() || !valid_path(path)) return false;
        Store store = load();
        // A missing key is a success only once a folder is set; without one the load gives an
        // empty store and this returns false.
        if (!key_exists(store, path)) return !g_dir.empty();
        // The trailing backslash limits the match to real subkeys: deleting A\B takes A\B\C but
        // leaves A\BC.
        const std::string below = path + '\\';
        for (auto it = store.begin(); it != store.end();) {
            // The whole map is scanned because a key and its subkeys need not be neighbours: "A\B
            // C" sorts between A\B and A\B\C, since a space comes before a backslash.
            if (it->first == path || it->first.compare(0, below.size(), below) == 0)
                it = store.erase(it);
            else
                ++it;
        }
        return save(store);
    } catch (...) {
        return false;
    }
}

bool registry_key_exists(const std::string& path) {
    try {
        std::lock_guard lock(g_mutex);
        // Without this test the root would be reported as existing before a folder is set.
        if (g_dir.empty() || !valid_path(path)) return false;
        return key_exists(load(), path);
    } catch (...) {
        return false;
    }
}

// Nothing is cached between operations, so the next one already reads and writes in the new
// folder. Values in the old folder are not carried over.
void set_registry_store_dir(const std::string& dir) {
    std::lock_guard lock(g_mutex);
    g_dir = dir;
}

}  // namespace lumistrip
