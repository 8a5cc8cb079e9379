#pragma once

// Typed settings on top of Config: one descriptor per key (its name, its
// default, and the one rule by which every reader takes its value), and
// Settings, the one place through which a change is stored, written to the
// file and announced.

#include "config/config.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

namespace lumistrip {

enum class DisplayMode { Stretch, Fit, Tile, Mirror, Seamless };
enum class VizTheme { Default, Gradient, Step, Dots, Wave, Mirror, RgbCycle };
enum class Animal { Cat, Parrot, Horse };
// The edge of its output a panel lies along on Wayland: Automatic takes what
// the compositor tells (the bottom where it tells nothing); the others
// override it. X11 and Windows find the edge themselves.
enum class PanelEdgeChoice { Automatic, Bottom, Top, Left, Right };

// The stored names, in the order the settings window offers them; an
// enumerator's value is its index here. The window shows each translated in
// the context "Choices"; the file keeps the English name.
inline constexpr std::array<const char*, 5> DISPLAY_MODE_NAMES{
    QT_TRANSLATE_NOOP("Choices", "Stretch"), QT_TRANSLATE_NOOP("Choices", "Fit"),
    QT_TRANSLATE_NOOP("Choices", "Tile"),    QT_TRANSLATE_NOOP("Choices", "Mirror"),
    QT_TRANSLATE_NOOP("Choices", "Seamless")};
inline constexpr std::array<const char*, 7> VIZ_THEME_NAMES{
    QT_TRANSLATE_NOOP("Choices", "Default"), QT_TRANSLATE_NOOP("Choices", "Gradient"),
    QT_TRANSLATE_NOOP("Choices", "Step"),    QT_TRANSLATE_NOOP("Choices", "Dots"),
    QT_TRANSLATE_NOOP("Choices", "Wave"),    QT_TRANSLATE_NOOP("Choices", "Mirror"),
    QT_TRANSLATE_NOOP("Choices", "RGB Cycle")};
inline constexpr std::array<const char*, 5> PANEL_EDGE_NAMES{
    QT_TRANSLATE_NOOP("Choices", "Automatic"), QT_TRANSLATE_NOOP("Choices", "Bottom"),
    QT_TRANSLATE_NOOP("Choices", "Top"),       QT_TRANSLATE_NOOP("Choices", "Left"),
    QT_TRANSLATE_NOOP("Choices", "Right")};
static_assert(ANIMALS.size() == 3, "one Animal per entry of ANIMALS");

namespace key {

// A hand-edited file can put any JSON value under any key. Each reading maps
// the wrong kinds to the key's default and keeps numbers inside the key's
// range; the stored value itself is never changed by a reading.

struct Bool {
    using Value = bool;
    const char* name;
    bool fallback;
    Value read(const JsonValue& v) const { return json_to_bool(v, fallback); }
    JsonValue stored(Value v) const { return v; }
};

// A whole number; reals are truncated toward zero.
struct Int {
    using Value = int;
    const char* name;
    int fallback;
    int lowest;
    int highest;
    Value read(const JsonValue& v) const { return json_to_int(v, fallback, lowest, highest); }
    JsonValue stored(Value v) const { return v; }
};

struct Real {
    using Value = double;
    const char* name;
    double fallback;
    double lowest;
    double highest;
    Value read(const JsonValue& v) const;
    JsonValue stored(Value v) const { return v; }
};

struct Text {
    using Value = QString;
    const char* name;
    const char* fallback;
    Value read(const JsonValue& v) const;
    JsonValue stored(const Value& v) const { return v.toStdString(); }
};

// A colour string; one that Qt cannot parse reads as the default colour.
struct Colour {
    using Value = QColor;
    const char* name;
    const char* fallback;
    Value read(const JsonValue& v) const;
    // Qt's name form: lower-case digits, no alpha.
    JsonValue stored(const Value& v) const { return v.name().toStdString(); }
};

// One of a fixed set of names, compared exactly (letter case included).
// `fallback` is the stored default; an unknown text or another kind of value
// reads as `unknown`, and stays stored as it is.
template <typename E, std::size_t N>
struct Choice {
    using Value = E;
    const char* name;
    const std::array<const char*, N>* names;
    E fallback;
    E unknown;
    std::optional<E> find(const JsonValue& v) const {
        if (!v.is_string()) return std::nullopt;
        const std::string& text = v.get_ref<const std::string&>();
        for (std::size_t i = 0; i < N; ++i)
            if (text == (*names)[i]) return static_cast<E>(i);
        return std::nullopt;
    }
    Value read(const JsonValue& v) const { return find(v).value_or(unknown); }
    // The stored text as it is, known or not; the default's name for a value
    // that is no text.
    QString text(const JsonValue& v) const {
        return v.is_string() ? QString::fromStdString(v.get<std::string>()) : name_of(fallback);
    }
    JsonValue stored(E e) const { return (*names)[static_cast<std::size_t>(e)]; }
    QString name_of(E e) const { return QString::fromUtf8((*names)[static_cast<std::size_t>(e)]); }
};

}  // namespace key

// Every key in the file's order. The default of file_path is fixed when the
// program starts (init_constants).
namespace keys {
inline constexpr key::Text file_path{"file_path", ""};
inline constexpr key::Real opacity{"opacity", 0.8, 0.0, 1.0};
inline constexpr key::Bool start_with_windows{"start_with_windows", false};
inline constexpr key::Bool overlay_enabled{"overlay_enabled", true};
inline constexpr key::Choice<DisplayMode, 5> display_mode{"display_mode", &DISPLAY_MODE_NAMES, DisplayMode::Stretch,
                                                          DisplayMode::Fit};
inline constexpr key::Bool force_dark_mode{"force_dark_mode", true};
inline constexpr key::Bool enable_glass_effect{"enable_glass_effect", true};
inline constexpr key::Int bg_x_offset{"bg_x_offset", 50, 0, 100};
inline constexpr key::Int bg_y_offset{"bg_y_offset", 50, 0, 100};
inline constexpr key::Bool viz_enabled{"viz_enabled", false};
inline constexpr key::Colour viz_color{"viz_color", "#00FF7F"};
inline constexpr key::Real viz_opacity{"viz_opacity", 1.0, 0.0, 1.0};
inline constexpr key::Int viz_sensitivity{"viz_sensitivity", 50, 1, 100};
inline constexpr key::Int viz_bars{"viz_bars", 64, 0, MAX_VIZ_BARS};
inline constexpr key::Int viz_position{"viz_position", 50, 0, 100};
inline constexpr key::Int viz_width{"viz_width", 100, 1, 100};
inline constexpr key::Int viz_height{"viz_height", 100, 1, 100};
inline constexpr key::Choice<VizTheme, 7> viz_theme{"viz_theme", &VIZ_THEME_NAMES, VizTheme::Default,
                                                    VizTheme::Default};
inline constexpr key::Bool pet_enabled{"pet_enabled", false};
inline constexpr key::Choice<Animal, 3> pet_animal{"pet_animal", &ANIMALS, Animal::Cat, Animal::Cat};
inline constexpr key::Bool pet_tint_enabled{"pet_tint_enabled", false};
inline constexpr key::Colour pet_tint_color{"pet_tint_color", "#9F5DFF"};
inline constexpr key::Int pet_tint_opacity{"pet_tint_opacity", 50, 0, 100};
// Not among the defaults written to a new file: each is written once chosen,
// and reads its default until then (files written before them included).
inline constexpr key::Choice<PanelEdgeChoice, 5> panel_edge{"panel_edge", &PANEL_EDGE_NAMES,
                                                            PanelEdgeChoice::Automatic, PanelEdgeChoice::Automatic};
// The bars' gain follows the music (visualizer/auto_gain.h); off, the
// Sensitivity slider's fixed divisor as before.
inline constexpr key::Bool viz_auto_sensitivity{"viz_auto_sensitivity", true};
// The language of the menu and the window: a code of shell/translations.h's
// LANGUAGES, or "" for the system's.
inline constexpr key::Text language{"language", ""};
}  // namespace keys

// Every key, in the file's order: DEFAULT_CONFIG is made from this list.
inline constexpr std::tuple ALL_KEYS{
    keys::file_path,         keys::opacity,          keys::start_with_windows, keys::overlay_enabled,
    keys::display_mode,      keys::force_dark_mode,  keys::enable_glass_effect, keys::bg_x_offset,
    keys::bg_y_offset,       keys::viz_enabled,      keys::viz_color,          keys::viz_opacity,
    keys::viz_sensitivity,   keys::viz_bars,         keys::viz_position,       keys::viz_width,
    keys::viz_height,        keys::viz_theme,        keys::pet_enabled,        keys::pet_animal,
    keys::pet_tint_enabled,  keys::pet_tint_color,   keys::pet_tint_opacity,
};

// The default table: every key of ALL_KEYS with its default.
JsonValue make_default_config(const std::string& file_path);

// A key's typed reading from a Config.
template <typename Key>
typename Key::Value read(const Config& cfg, const Key& k) {
    return k.read(cfg.get(k.name));
}

// The one way a setting changes: stored into Config, announced to whoever
// follows that key, then written to the file when the caller says so.
class Settings : public QObject {
    Q_OBJECT

public:
    enum class Write { Now, Later };

    explicit Settings(Config& config, QObject* parent = nullptr);

    Config& config() const { return cfg_; }

    template <typename Key>
    typename Key::Value get(const Key& k) const {
        return read(cfg_, k);
    }

    // Stores `value` under the key. `changed` is emitted only when the stored
    // value differs; the file is written (Write::Now) either way, as a pick
    // of the same value in a control still saves.
    template <typename Key>
    void set(const Key& k, const typename Key::Value& value, Write write = Write::Now) {
        set_value(k.name, k.stored(value), write);
    }
    void set_value(const char* name, JsonValue value, Write write);

    // Writes the whole configuration to its file.
    void save();

Q_SIGNALS:
    // The key's name, after the new value is in Config.
    void changed(const QString& key);

private:
    Config& cfg_;
};

}  // namespace lumistrip
