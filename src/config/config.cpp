#include "config/config.h"

#include "config/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cmath>
#include <iostream>
#include <unordered_map>

namespace lumistrip {

QString SCRIPT_DIR;
QString ASSETS_DIR;
QString PETS_DIR;
QString CONFIG_DIR;
QString OWN_PETS_DIR;
QString CONFIG_FILE;
JsonValue DEFAULT_CONFIG;

namespace {

#ifdef _WIN32
constexpr int SAVE_TRIES = 10;
constexpr unsigned long SAVE_PAUSE_MS = 100;
#endif

bool make_folder(const QString& path, QString* error) {
    if (QDir().mkpath(path)) return true;
    if (error) *error = QStringLiteral("Error: could not create the folder %1").arg(path);
    return false;
}

}  // namespace

QString join_path(const QString& base, const QString& name) {
    return QDir::toNativeSeparators(base + QLatin1Char('/') + name);
}

bool init_constants(const QString& script_dir, QString* error) {
    SCRIPT_DIR = QDir::toNativeSeparators(QDir(script_dir).absolutePath());
    ASSETS_DIR = join_path(SCRIPT_DIR, QStringLiteral("assets"));
    PETS_DIR = join_path(SCRIPT_DIR, QStringLiteral("pets"));

    const QString cats = join_path(ASSETS_DIR, QStringLiteral("cats.gif"));
    DEFAULT_CONFIG = make_default_config(QFileInfo::exists(cats) ? cats.toStdString() : std::string());

    const auto base = config_base_dir();
    if (!base) {
        CONFIG_DIR.clear();
        CONFIG_FILE.clear();
        OWN_PETS_DIR.clear();
        if (error)
            *error = QStringLiteral(
                "Error: the APPDATA environment variable is not set, so there is no folder for the configuration.");
        return false;
    }
    CONFIG_DIR = join_path(*base, QString::fromLatin1(APP_NAME));
    CONFIG_FILE = join_path(CONFIG_DIR, QStringLiteral("config.json"));
    OWN_PETS_DIR = join_path(CONFIG_DIR, QStringLiteral("pets"));
    return true;
}

bool create_startup_folders(QString* error) {
    return make_folder(CONFIG_DIR, error) && make_folder(ASSETS_DIR, error) && make_folder(PETS_DIR, error);
}

// ---------------------------------------------------------------------------

Config::Config() : values_(DEFAULT_CONFIG.is_object() ? DEFAULT_CONFIG : make_default_config("")) {}

Config::Config(JsonValue object) : values_(std::move(object)) {}

Config::Config(Config&& other) noexcept {
    std::lock_guard lock(other.mutex_);
    values_ = std::move(other.values_);
}

Config& Config::operator=(Config&& other) noexcept {
    if (this != &other) {
        std::scoped_lock lock(mutex_, other.mutex_);
        values_ = std::move(other.values_);
    }
    return *this;
}

JsonValue Config::get(const std::string& key, const JsonValue& fallback) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : *it;
}

void Config::set(const std::string& key, JsonValue value) {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
}

bool Config::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

JsonValue Config::snapshot() const {
    std::lock_guard lock(mutex_);
    return values_;
}

bool Config::get_bool(const std::string& key, bool fallback) const {
    return json_to_bool(get(key), fallback);
}

int Config::get_int(const std::string& key, int fallback, int lowest, int highest) const {
    return json_to_int(get(key), fallback, lowest, highest);
}

double Config::get_real(const std::string& key, double fallback) const {
    return json_to_real(get(key), fallback);
}

QString Config::get_text(const std::string& key, const QString& fallback) const {
    const JsonValue v = get(key);
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : fallback;
}

bool json_to_bool(const JsonValue& v, bool fallback) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isnan(d) ? fallback : d != 0.0;
    }
    return fallback;
}

int json_to_int(const JsonValue& v, int fallback, int lowest, int highest) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        const int64_t i = v.get<int64_t>();
        return static_cast<int>(std::clamp<int64_t>(i, lowest, highest));
    }
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        return u > static_cast<uint64_t>(highest) ? highest : std::max(lowest, static_cast<int>(u));
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isnan(d)) return fallback;
        return static_cast<int>(std::clamp(std::trunc(d), static_cast<double>(lowest), static_cast<double>(highest)));
    }
    return fallback;
}

double json_to_real(const JsonValue& v, double fallback) {
    if (!v.is_number()) return fallback;
    const double d = v.get<double>();
    return std::isnan(d) ? fallback : d;
}

// ---------------------------------------------------------------------------

namespace {

Config defaults_only(std::vector<std::string>* defaulted) {
    Config cfg;
    if (defaulted)
        for (const auto& member : DEFAULT_CONFIG.items()) defaulted->push_back(member.key());
    return cfg;
}

}  // namespace

Config load_config(std::vector<std::string>* defaulted) {
    QFile file(CONFIG_FILE);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return defaults_only(defaulted);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return defaults_only(defaulted);
    return config_from_text(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), defaulted);
}

Config config_from_text(std::string_view text, std::vector<std::string>* defaulted) {
    std::optional<JsonValue> parsed = parse_json_text(text);
    if (!parsed || !parsed->is_object()) return defaults_only(defaulted);

    // One pass over the file's members with the default keys in a hash map:
    // Config::set would search the whole map for every member, and a large
    // (damaged or hostile) file would stall the start.
    JsonValue merged = Config().snapshot();
    // The ordered map is a vector underneath; as one, it is reached by
    // position and appended to without a search.
    using Members = JsonValue::object_t::Container;
    Members& out = merged.get_ref<JsonValue::object_t&>();
    Members& in = parsed->get_ref<JsonValue::object_t&>();
    // Room for every member up front: the views below point into out's keys.
    out.reserve(out.size() + in.size());
    std::unordered_map<std::string_view, std::size_t> default_place;
    default_place.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) default_place.emplace(out[i].first, i);
    const std::size_t default_count = out.size();
    std::vector<bool> set_by_file(default_count, false);
    // The reader gives each key once, so a key that is no default is new.
    for (auto& [key, value] : in) {
        const auto found = default_place.find(key);
        if (found != default_place.end()) {
            out[found->second].second = std::move(value);
            set_by_file[found->second] = true;
        } else {
            out.emplace_back(key, std::move(value));
        }
    }
    if (defaulted)
        for (std::size_t i = 0; i < default_count; ++i)
            if (!set_by_file[i]) defaulted->push_back(out[i].first);
    return Config(std::move(merged));
}

bool save_config(const Config& cfg) {
    const std::string text = write_json_text(cfg.snapshot());
    for (int attempt = 1;; ++attempt) {
        QSaveFile file(CONFIG_FILE);
        // Unbuffered, so a short write (disk full) shows in write()'s result:
        // QSaveFile's commit does not notice a failed flush of buffered data
        // and would put a truncated file in place.
        const bool ok = QDir().mkpath(CONFIG_DIR) && file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                        file.write(text.data(), static_cast<qint64>(text.size())) ==
                            static_cast<qint64>(text.size()) &&
                        file.commit();
        if (ok) return true;
#ifdef _WIN32
        // Another program holding the file open without delete sharing (an
        // indexer, a virus scanner, a sync client) keeps the new file from
        // taking the old one's place, usually for a moment: the save is tried
        // again for about a second.
        if (file.error() == QFileDevice::RenameError && attempt < SAVE_TRIES) {
            QThread::msleep(SAVE_PAUSE_MS);
            continue;
        }
#endif
        std::cout << "Could not write the configuration file " << CONFIG_FILE.toStdString() << ": "
                  << file.errorString().toStdString() << std::endl;
        return false;
    }
}

}  // namespace lumistrip
