/*
 * Turns stored JSON into typed values, builds the default table and carries each change through.
 * Readings replace a wrong kind with the key's default and leave the stored value alone. A change
 * goes into Config first, then out as a signal, then to the file, so slots called directly already
 * read the new value.
 */
#include "config/settings.h"

#include <algorithm>
#include <cmath>

namespace lumistrip {
namespace key {

Real::Value Real::read(const JsonValue& v) const {
    // The fallback covers the wrong kinds, the clamp the range: an opacity stored as 1.7 reads as
    // 1.0.
    return std::clamp(json_to_real(v, fallback), lowest, highest);
}

Text::Value Text::read(const JsonValue& v) const {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromUtf8(fallback);
}

Colour::Value Colour::read(const JsonValue& v) const {
    if (v.is_string()) {
        const QColor colour(QString::fromStdString(v.get<std::string>()));
        if (colour.isValid()) return colour;
    }
    return QColor(QString::fromUtf8(fallback));
}

}  // namespace key

namespace {

template <typename Key>
void add_default(JsonValue& table, const Key& k) {
    table[k.name] = k.stored(k.fallback);
}

// Colour defaults are stored as written in the table, upper-case digits and
// all, not in Qt's name form.
void add_default(JsonValue& table, const key::Colour& k) { table[k.name] = k.fallback; }

}  // namespace

JsonValue make_default_config(const std::string& file_path) {
    JsonValue d = JsonValue::object();
    // The comma fold runs left to right and the object keeps insertion order, so ALL_KEYS sets the
    // file's order.
    std::apply([&d](const auto&... k) { (add_default(d, k), ...); }, ALL_KEYS);
    d[keys::file_path.name] = file_path;  // found when the program starts
    return d;
}

Settings::Settings(Config& config, QObject* parent) : QObject(parent), cfg_(config) {}

void Settings::set_value(const char* name, JsonValue value, Write write) {
    // Compares stored forms, not readings: picking the default viz_color stores "#00ff7f" over
    // "#00FF7F" and counts as a change.
    const bool differs = cfg_.get(name) != value;
    if (differs) cfg_.set(name, std::move(value));
    if (differs) Q_EMIT changed(QString::fromUtf8(name));
    if (write == Write::Now) save();
}

void Settings::save() { save_config(cfg_); }

}  // namespace lumistrip
