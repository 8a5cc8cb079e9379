#pragma once

// The program's names and folders, the configuration keys with their defaults,
// the shared in-memory Config and its JSON file.

#include "app_name.h"
#include "config/json_text.h"
#include "config/limits.h"

#include <QString>

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumistrip {

inline constexpr std::array<const char*, 3> ANIMALS{"cat", "parrot", "horse"};
inline constexpr char DEFAULT_ANIMAL[] = "cat";


// Fixed once by init_constants() when the program starts (tests call it again
// with folders of their own). Paths use the platform's separator.
extern QString SCRIPT_DIR;   // the folder that holds the program
extern QString ASSETS_DIR;   // SCRIPT_DIR/assets
extern QString PETS_DIR;     // SCRIPT_DIR/pets
extern QString CONFIG_DIR;   // the configuration base folder, then APP_NAME
extern QString CONFIG_FILE;  // CONFIG_DIR/config.json
extern QString OWN_PETS_DIR; // CONFIG_DIR/pets: the user's own pets, one folder each
extern JsonValue DEFAULT_CONFIG;

// The base folder of CONFIG_DIR: %APPDATA% on Windows (nothing when it is not
// set); elsewhere APPDATA when set, otherwise the XDG configuration home.
std::optional<QString> config_base_dir();

// Joins two path parts with the platform's separator.
QString join_path(const QString& base, const QString& name);

// Fixes the folders and builds DEFAULT_CONFIG (its file_path default is
// assets/cats.gif when that file exists now). False, with a message in
// `error`, when no configuration folder can be formed.
bool init_constants(const QString& script_dir, QString* error);

// Creates CONFIG_DIR, ASSETS_DIR and PETS_DIR with their parents. False, with
// a message in `error`, when one cannot be created.
bool create_startup_folders(QString* error);

// The one configuration of the process: an ordered map from key to JSON value
// that always holds every key of DEFAULT_CONFIG. All access is serialised, so
// the capture worker may read keys while the GUI thread writes them.
class Config {
public:
    Config();  // a copy of DEFAULT_CONFIG
    explicit Config(JsonValue object);
    Config(Config&& other) noexcept;
    Config& operator=(Config&& other) noexcept;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // The stored value, or `fallback` when the key is absent.
    JsonValue get(const std::string& key, const JsonValue& fallback = nullptr) const;
    // Replaces a key's value in place; a new key goes at the end.
    void set(const std::string& key, JsonValue value);
    bool contains(const std::string& key) const;
    // A copy of the whole map, in key order.
    JsonValue snapshot() const;

    // Readings for code that needs a value of one kind. A hand-edited file can
    // put any JSON value in any key; these map the wrong kinds to `fallback`
    // and keep numbers inside what the reader can use. The stored value itself
    // is never changed by a reading.
    bool get_bool(const std::string& key, bool fallback) const;
    int get_int(const std::string& key, int fallback, int lowest, int highest) const;
    double get_real(const std::string& key, double fallback) const;
    QString get_text(const std::string& key, const QString& fallback) const;

private:
    mutable std::mutex mutex_;
    JsonValue values_;
};

// Readings of single JSON values, with the rules of Config's typed getters.
bool json_to_bool(const JsonValue& v, bool fallback);
int json_to_int(const JsonValue& v, int fallback, int lowest, int highest);
double json_to_real(const JsonValue& v, double fallback);

// Reads CONFIG_FILE once: the file's members merged over the defaults, or the
// defaults alone when the file is missing or unreadable. `defaulted`, when
// given, receives the default keys the file did not set.
Config load_config(std::vector<std::string>* defaulted = nullptr);

// What load_config makes of the file's text: its members merged over the
// defaults (a default key keeps its place and takes the file's value, other
// keys follow in file order), or the defaults alone when the text is not one
// JSON object. Linear in the number of members.
Config config_from_text(std::string_view text, std::vector<std::string>* defaulted = nullptr);

// Writes the whole of cfg to CONFIG_FILE, atomically: a failed write leaves
// the previous file intact, says so in one line on standard output and
// returns false.
bool save_config(const Config& cfg);

}  // namespace lumistrip
