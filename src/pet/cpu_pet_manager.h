#pragma once

// The CPU pet: frame sets per animal and theme, a pace that follows the
// smoothed CPU load, and the next tray frame, optionally tinted. It never
// touches the tray itself; the tray asks it for the pace and for frames.

#include "config/config.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace lumistrip {

class CpuSampler;

class CpuPetManager {
public:
    // `sampler` gives the CPU load in percent; empty means the system's own.
    explicit CpuPetManager(Config& config, std::function<double()> sampler = {});
    ~CpuPetManager();
    CpuPetManager(const CpuPetManager&) = delete;
    CpuPetManager& operator=(const CpuPetManager&) = delete;

    void load_all_frames();
    QString get_current_theme() const;
    void start();
    void stop();
    void set_animal(const QString& animal);
    // The next tray frame; none when the current animal has no frames for
    // the current theme.
    std::optional<QIcon> get_next_frame();
    void update_animation();

    Config& _cfg;
    std::map<QString, std::map<QString, std::vector<QIcon>>> frames;
    bool is_running = false;
    double _cpu_smooth = 0.0;
    int _frame_index = 0;
    QString current_animal;
    std::unique_ptr<QTimer> timer;

private:
    std::unique_ptr<CpuSampler> system_sampler_;
    std::function<double()> sample_;
};

// Frame files of one folder in the order they are shown: every *.ico in any
// letter case, by lower-cased name compared code point by code point.
QStringList pet_frame_files(const QString& folder);

// The tray's pace for a smoothed load in percent: 500 ms idle, 50 ms busy.
int pet_interval_for_load(double smoothed_percent);

}  // namespace lumistrip
