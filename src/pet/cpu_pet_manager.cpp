#include "pet/cpu_pet_manager.h"

#include "config/settings.h"
#include "pet/cpu_sampler.h"
#include "winsys/registry.h"
#include "winsys/theme_manager.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>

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

}  // namespace

QStringList pet_frame_files(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) return {};
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return !n.endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive); }),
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
        }
    }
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
    for (const char* known : ANIMALS) {
        if (animal == QString::fromUtf8(known)) {
            current_animal = animal;
            _frame_index = 0;
            _cfg.set(keys::pet_animal.name, animal.toStdString());
            return;
        }
    }
}

void CpuPetManager::update_animation() {
    if (!is_running) return;
    const double instant = sample_();
    _cpu_smooth = 0.3 * instant + 0.7 * _cpu_smooth;
    timer->setInterval(pet_interval_for_load(_cpu_smooth));
}

std::optional<QIcon> CpuPetManager::get_next_frame() {
    const QString theme = get_current_theme();
    const auto animal = frames.find(current_animal);
    if (animal == frames.end()) return std::nullopt;
    const std::vector<QIcon>& set = animal->second[theme];
    if (set.empty()) return std::nullopt;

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
