#pragma once

// The CPU pet: frame sets per animal and theme, a pace that follows the
// smoothed CPU load, and the next tray frame, optionally tinted. It never
// touches the tray itself; the tray asks it for the pace and for frames.
//
// Besides the three animals beside the program, every folder under
// OWN_PETS_DIR is a pet of the user's own, named after its folder: frames in
// light/ and dark/, or directly in the folder for both themes; *.png or
// *.ico in file-name order, 1 to MAX_OWN_FRAMES of them. A pet may also have
// resting frames in idle/ (laid out the same way), shown instead of its run
// while the smoothed load stays low.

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

    // The animals beside the program and the user's own pets, read afresh.
    void load_all_frames();
    // The user's own pets read afresh; the animals beside the program stay.
    void load_own_pets();
    // Every pet there is: ANIMALS, then the user's own in name order.
    QStringList animals() const;
    QString get_current_theme() const;
    void start();
    void stop();
    // One of animals(); any other name is ignored.
    void set_animal(const QString& animal);
    // The next tray frame; none when the current animal has no frames for
    // the current theme.
    std::optional<QIcon> get_next_frame();
    void update_animation();
    // Whether the pet shows its resting frames: the smoothed load fell below
    // REST_BELOW and has not reached RUN_FROM since.
    bool resting() const { return resting_; }

    // Frames a pet of the user's own may have per set; more are left out.
    static constexpr int MAX_OWN_FRAMES = 64;
    // The smoothed load (percent) the pet rests below, and runs again from.
    static constexpr double REST_BELOW = 3.0;
    static constexpr double RUN_FROM = 5.0;

    Config& _cfg;
    std::map<QString, std::map<QString, std::vector<QIcon>>> frames;
    // Resting frames by animal and theme; empty where a pet has none.
    std::map<QString, std::map<QString, std::vector<QIcon>>> idle_frames;
    // The user's own pets that have frames, in name order.
    QStringList own_animals;
    bool is_running = false;
    double _cpu_smooth = 0.0;
    int _frame_index = 0;
    QString current_animal;
    std::unique_ptr<QTimer> timer;

private:
    std::unique_ptr<CpuSampler> system_sampler_;
    bool resting_ = false;
    bool showing_idle_ = false;  // the last frame given was a resting one
    std::function<double()> sample_;
};

// Frame files of one folder in the order they are shown: every *.ico in any
// letter case (and *.png too when `with_png`), by lower-cased name compared
// code point by code point.
QStringList pet_frame_files(const QString& folder, bool with_png = false);

// The tray's pace for a smoothed load in percent: 500 ms idle, 50 ms busy.
int pet_interval_for_load(double smoothed_percent);

// The tray's tooltip while the pet runs: "CPU 23 %".
QString pet_load_text(double smoothed_percent);

}  // namespace lumistrip
