#include "pet/cpu_pet_manager.h"

#include "config/settings.h"
#include "pet/cpu_sampler.h"
#include "winsys/registry.h"
#include "winsys/theme_manager.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>

namespace lumistrip {

namespace {

const QString THEMES[] = {QStringLiteral("light"), QStringLiteral("dark")};

// Plain character order of the lower-cased names (Unicode mapping), as code
// points rather than UTF-16 units, so names outside the BMP sort correctly.
bool name_before(const QString& a, const QString& b) {
    const QVector<uint> x = a.toLower().toUcs4();
    const QVector<uint> y = b.toLower().toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// The sizes a frame of the user's own is offered at: what trays ask for at
// scales 1 to 2, so no tray scales a large picture down itself.
constexpr int OWN_FRAME_SIZES[] = {16, 20, 24, 32, 40, 48, 64};

// A frame of the user's own: an icon as it is, any other picture scaled to
// fit each tray size, centred on transparent pixels. None when unreadable.
std::optional<QIcon> own_frame(const QString& path) {
    if (path.endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive)) {
        QIcon icon(path);
        if (icon.availableSizes().isEmpty() || icon.pixmap(32, 32).isNull()) return std::nullopt;
        return icon;
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    QIcon icon;
    for (const int size : OWN_FRAME_SIZES) {
        QImage square(size, size, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        const QImage scaled = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&square);
        painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(square));
    }
    return icon;
}

// The readable frames of one folder of a pet of the user's own, at most
// MAX_OWN_FRAMES of them.
std::vector<QIcon> own_set(const QString& folder) {
    std::vector<QIcon> set;
    for (const QString& path : pet_frame_files(folder, true)) {
        if (set.size() == static_cast<std::size_t>(CpuPetManager::MAX_OWN_FRAMES)) break;
        if (std::optional<QIcon> frame = own_frame(path)) set.push_back(std::move(*frame));
    }
    return set;
}

// A theme's frames in a folder laid out as a pet's: <theme>/, else the
// folder itself, else the other theme's.
std::vector<QIcon> own_theme_set(const QString& folder, const QString& theme) {
    std::vector<QIcon> set = own_set(join_path(folder, theme));
    if (set.empty()) set = own_set(folder);
    if (set.empty()) set = own_set(join_path(folder, theme == THEMES[0] ? THEMES[1] : THEMES[0]));
    return set;
}

// Says once per run why a folder under OWN_PETS_DIR is no pet.
void tell_once(const QString& name, const std::string& why) {
    static std::set<QString> told;
    if (!told.insert(name).second) return;
    std::cout << "The pet folder '" << name.toStdString() << "' is left out: " << why << std::endl;
}

}  // namespace

QStringList pet_frame_files(const QString& folder, bool with_png) {
    QDir dir(folder);
    if (!dir.exists()) return {};
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [with_png](const QString& n) {
                                   return !n.endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive) &&
                                          !(with_png && n.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive));
                               }),
                names.end());
    std::stable_sort(names.begin(), names.end(), name_before);
    QStringList paths;
    for (const QString& n : names) paths << dir.filePath(n);
    return paths;
}

int pet_interval_for_load(double smoothed_percent) {
    const double factor = std::clamp(smoothed_percent / 100.0, 0.0, 1.0);
    return static_cast<int>(500.0 - 450.0 * factor);
}

QString pet_load_text(double smoothed_percent) {
    return QCoreApplication::translate("CpuPetManager", "CPU %1 %").arg(std::lround(std::clamp(smoothed_percent, 0.0, 100.0)));
}

CpuPetManager::CpuPetManager(Config& config, std::function<double()> sampler)
    : _cfg(config), sample_(std::move(sampler)) {
    if (!sample_) {
        system_sampler_ = std::make_unique<CpuSampler>();
        sample_ = [s = system_sampler_.get()] { return s->sample(); };
    }
    for (const char* animal : ANIMALS)
        for (const QString& theme : THEMES) frames[QString::fromUtf8(animal)][theme];
    load_all_frames();
    is_running = false;
    _cpu_smooth = sample_();
    _frame_index = 0;
    // Taken as stored: a name that is none of ANIMALS has no frames.
    current_animal = keys::pet_animal.text(_cfg.get(keys::pet_animal.name));
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [this] { update_animation(); });
}

CpuPetManager::~CpuPetManager() = default;

void CpuPetManager::load_all_frames() {
    for (const char* animal : ANIMALS) {
        const QString name = QString::fromUtf8(animal);
        for (const QString& theme : THEMES) {
            std::vector<QIcon> set;
            // An unreadable file still becomes a frame (an empty icon) and
            // keeps its place in the cycle.
            for (const QString& path : pet_frame_files(join_path(join_path(PETS_DIR, name), theme)))
                set.emplace_back(path);
            frames[name][theme] = std::move(set);
            idle_frames[name][theme] = own_set(join_path(join_path(join_path(PETS_DIR, name), QStringLiteral("idle")), theme));
        }
    }
    load_own_pets();
}

void CpuPetManager::load_own_pets() {
    for (const QString& name : own_animals) {
        frames.erase(name);
        idle_frames.erase(name);
    }
    own_animals.clear();
    if (OWN_PETS_DIR.isEmpty()) return;
    QStringList names = QDir(OWN_PETS_DIR).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::stable_sort(names.begin(), names.end(), name_before);
    for (const QString& name : names) {
        const bool built_in = std::any_of(ANIMALS.begin(), ANIMALS.end(), [&](const char* animal) {
            return name.compare(QString::fromUtf8(animal), Qt::CaseInsensitive) == 0;
        });
        if (built_in) {
            tell_once(name, "it has the name of a pet that comes with the program");
            continue;
        }
        const QString folder = join_path(OWN_PETS_DIR, name);
        std::map<QString, std::vector<QIcon>> sets;
        for (const QString& theme : THEMES) sets[theme] = own_theme_set(folder, theme);
        if (sets[THEMES[0]].empty()) {
            tell_once(name, "it holds no readable .png or .ico frame");
            continue;
        }
        frames[name] = std::move(sets);
        const QString idle = join_path(folder, QStringLiteral("idle"));
        for (const QString& theme : THEMES) idle_frames[name][theme] = own_theme_set(idle, theme);
        own_animals << name;
    }
}

QStringList CpuPetManager::animals() const {
    QStringList list;
    for (const char* animal : ANIMALS) list << QString::fromUtf8(animal);
    return list + own_animals;
}

QString CpuPetManager::get_current_theme() const {
    // Only the number 1 is light; any other value, a text "1" included, is
    // dark; a value that cannot be read at all is light.
    if (const std::optional<std::uint32_t> number = registry_read_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE))
        return *number == 1 ? QStringLiteral("light") : QStringLiteral("dark");
    if (registry_read_text(REGISTRY_THEME_PATH, APPS_THEME_VALUE)) return QStringLiteral("dark");
    return QStringLiteral("light");
}

void CpuPetManager::start() {
    if (is_running) return;
    is_running = true;
    timer->start(100);
}

void CpuPetManager::stop() {
    if (!is_running) return;
    is_running = false;
    timer->stop();
}

void CpuPetManager::set_animal(const QString& animal) {
    if (!animals().contains(animal)) return;
    current_animal = animal;
    _frame_index = 0;
    _cfg.set(keys::pet_animal.name, animal.toStdString());
}

void CpuPetManager::update_animation() {
    if (!is_running) return;
    const double instant = sample_();
    _cpu_smooth = 0.3 * instant + 0.7 * _cpu_smooth;
    timer->setInterval(pet_interval_for_load(_cpu_smooth));
    // Two thresholds, so that a load hovering at one does not flip the pose
    // at every tick.
    resting_ = resting_ ? _cpu_smooth < RUN_FROM : _cpu_smooth < REST_BELOW;
}

std::optional<QIcon> CpuPetManager::get_next_frame() {
    const QString theme = get_current_theme();
    const auto animal = frames.find(current_animal);
    if (animal == frames.end()) return std::nullopt;
    const auto idle = idle_frames.find(current_animal);
    const bool idle_set = resting_ && idle != idle_frames.end() && !idle->second[theme].empty();
    const std::vector<QIcon>& set = idle_set ? idle->second[theme] : animal->second[theme];
    if (set.empty()) return std::nullopt;
    if (idle_set != showing_idle_) {
        // From running to resting or back: the new set from its first frame.
        showing_idle_ = idle_set;
        _frame_index = -1;
    }

    _frame_index = (_frame_index + 1) % static_cast<int>(set.size());
    const QIcon& frame = set[static_cast<size_t>(_frame_index)];
    if (!read(_cfg, keys::pet_tint_enabled)) return frame;

    QColor colour = read(_cfg, keys::pet_tint_color);
    colour.setAlpha(static_cast<int>(std::trunc(read(_cfg, keys::pet_tint_opacity) * 2.55)));

    // Every size the frame has, tinted, so that the tray takes the one it
    // asks for (more device pixels on a scaled screen) instead of scaling 32.
    QList<QSize> sizes = frame.availableSizes();
    if (sizes.isEmpty()) sizes << QSize(32, 32);
    QIcon tinted;
    for (const QSize& size : sizes) {
        QPixmap pixmap = frame.pixmap(size, QIcon::Normal, QIcon::Off);
        if (pixmap.isNull()) continue;
        pixmap.setDevicePixelRatio(1.0);  // tinted at its own pixels
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(pixmap.rect(), colour);
        painter.end();
        tinted.addPixmap(pixmap);
    }
    return tinted;
}

}  // namespace lumistrip
