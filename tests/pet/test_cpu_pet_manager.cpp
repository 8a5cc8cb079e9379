// CpuPetManager: frame sets from the pets folder and the user's own pets,
// the frame cycle, the resting frames, the theme from the registry, the pace
// from the CPU load, and the tint.

#include "pet/cpu_pet_manager.h"
#include "support/program_dirs.h"
#include "support/stdout_capture.h"
#include "winsys/registry.h"
#include "winsys/theme_manager.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QtTest>

#include <deque>

using namespace lumistrip;
using lumistrip::testing::ProgramDirs;

namespace {

// A 32x32 frame: one colour, with a transparent top-left corner pixel.
void write_frame(const QString& path, QColor colour) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY2(image.save(path, "ICO"), qPrintable(path));
}

QString set_dir(const QString& animal, const QString& theme) { return PETS_DIR + "/" + animal + "/" + theme; }

// Frames whose red channel tells their place in the set: 10, 20, 30 ...
void write_set(const QString& animal, const QString& theme, int count) {
    for (int i = 0; i < count; ++i)
        write_frame(set_dir(animal, theme) + QString("/frame%1.ico").arg(i), QColor(10 * (i + 1), 0, 0));
}

// A picture of `size` in one colour, saved as PNG.
void write_png(const QString& path, QColor colour, QSize size = QSize(32, 32)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY2(image.save(path, "PNG"), qPrintable(path));
}

QString own_dir(const QString& pet) { return OWN_PETS_DIR + "/" + pet; }

// Which frame an icon shows, from the centre pixel's red channel (0 for none).
int frame_number(const std::optional<QIcon>& icon) {
    if (!icon) return -1;
    return qRed(icon->pixmap(32, 32).toImage().pixel(16, 16)) / 10 - 1;
}

void set_apps_theme(std::uint32_t value) { registry_write_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE, value); }

// A sampler that hands out scripted loads and counts its readings.
struct ScriptedLoad {
    std::deque<double> loads;
    int readings = 0;
    std::function<double()> sampler() {
        return [this] {
            ++readings;
            if (loads.empty()) return 0.0;
            const double v = loads.front();
            loads.pop_front();
            return v;
        };
    }
};

}  // namespace

class TestCpuPetManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frame_files_in_name_order() {
        ProgramDirs dirs;
        const QString dir = set_dir("cat", "light");
        for (const char* name : {"b.ico", "A.ICO", "frame10.ico", "frame2.ico", "a_1.ico", "a-1.ico", "notes.txt", "x.ico.png"})
            ProgramDirs::write(dir + "/" + name, "x");
        QStringList names;
        for (const QString& path : pet_frame_files(dir)) names << QFileInfo(path).fileName();
        QCOMPARE(names, (QStringList{"a-1.ico", "A.ICO", "a_1.ico", "b.ico", "frame10.ico", "frame2.ico"}));
        QVERIFY(pet_frame_files(PETS_DIR + "/dog/light").isEmpty());
    }

    void loads_every_set_and_keeps_unreadable_frames_in_place() {
        ProgramDirs dirs;
        write_frame(set_dir("parrot", "dark") + "/a.ico", Qt::blue);
        ProgramDirs::write(set_dir("parrot", "dark") + "/b.ico", "not an icon");
        write_frame(set_dir("parrot", "dark") + "/c.ico", Qt::green);
        Config cfg;
        CpuPetManager pet(cfg, [] { return 0.0; });
        QCOMPARE(pet.frames.size(), size_t(3));
        for (const char* animal : ANIMALS) {
            QCOMPARE(pet.frames[animal].size(), size_t(2));
            QVERIFY(pet.frames[animal].count("light") && pet.frames[animal].count("dark"));
        }
        const auto& set = pet.frames["parrot"]["dark"];
        QCOMPARE(set.size(), size_t(3));
        QVERIFY(!set[0].isNull());
        QVERIFY(set[1].pixmap(32, 32).isNull());  // an empty icon, in its place
        QVERIFY(!set[2].isNull());
        QVERIFY(pet.frames["cat"]["light"].empty());
    }

    void construction_state() {
        ProgramDirs dirs;
        Config cfg;
        cfg.set("pet_animal", "dog");  // taken without any check
        ScriptedLoad load{{42.0}};
        CpuPetManager pet(cfg, load.sampler());
        QCOMPARE(pet._cpu_smooth, 42.0);
        QCOMPARE(pet._frame_index, 0);
        QCOMPARE(pet.current_animal, QString("dog"));
        QVERIFY(!pet.is_running);
        QVERIFY(!pet.timer->isActive());
        QVERIFY(!pet.get_next_frame());  // no frames for an unknown animal
    }

    void cycle_starts_at_index_one() {
        ProgramDirs dirs;
        write_set("horse", "light", 3);
        write_set("cat", "light", 1);
        Config cfg;
        CpuPetManager pet(cfg, [] { return 0.0; });

        QList<int> seen;
        for (int i = 0; i < 4; ++i) seen << frame_number(pet.get_next_frame());
        QCOMPARE(seen, (QList<int>{0, 0, 0, 0}));  // one frame: that frame every time

        pet.set_animal("horse");
        QCOMPARE(pet._frame_index, 0);
        QCOMPARE(cfg.get("pet_animal"), JsonValue("horse"));
        seen.clear();
        for (int i = 0; i < 6; ++i) seen << frame_number(pet.get_next_frame());
        QCOMPARE(seen, (QList<int>{1, 2, 0, 1, 2, 0}));

        pet.set_animal("parrot");  // no frames: nothing, index left alone
        QVERIFY(!pet.get_next_frame());
        QCOMPARE(pet._frame_index, 0);
    }

    void set_animal_ignores_unknown_names_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("capital") << "Horse";
        QTest::newRow("other animal") << "dog";
        QTest::newRow("empty") << "";
    }
    void set_animal_ignores_unknown_names() {
        QFETCH(QString, name);
        ProgramDirs dirs;
        write_set("cat", "light", 3);
        Config cfg;
        CpuPetManager pet(cfg, [] { return 0.0; });
        pet.get_next_frame();
        pet.set_animal(name);
        QCOMPARE(pet.current_animal, QString("cat"));
        QCOMPARE(pet._frame_index, 1);
        QCOMPARE(cfg.get("pet_animal"), JsonValue("cat"));
    }

    void theme_from_the_registry_data() {
        QTest::addColumn<int>("kind");  // 0 missing key, 1 number, 2 text, 3 key without the value
        QTest::addColumn<uint>("number");
        QTest::addColumn<QString>("theme");
        QTest::newRow("1 is light") << 1 << 1u << "light";
        QTest::newRow("0 is dark") << 1 << 0u << "dark";
        QTest::newRow("2 is dark") << 1 << 2u << "dark";
        QTest::newRow("text 1 is dark") << 2 << 1u << "dark";
        QTest::newRow("missing key is light") << 0 << 0u << "light";
        QTest::newRow("missing value is light") << 3 << 0u << "light";
    }
    void theme_from_the_registry() {
        QFETCH(int, kind);
        QFETCH(uint, number);
        QFETCH(QString, theme);
        ProgramDirs dirs;
        if (kind == 1) set_apps_theme(number);
        if (kind == 2) {
            set_apps_theme(0);  // a text is only set in a key that exists
            registry_set_text(REGISTRY_THEME_PATH, APPS_THEME_VALUE, "1");
        }
        if (kind == 3) registry_write_number(REGISTRY_THEME_PATH, SYSTEM_THEME_VALUE, 0);
        Config cfg;
        CpuPetManager pet(cfg, [] { return 0.0; });
        QCOMPARE(pet.get_current_theme(), theme);
    }

    void theme_switch_keeps_the_shared_index() {
        ProgramDirs dirs;
        write_set("cat", "light", 4);
        write_set("cat", "dark", 2);
        set_apps_theme(1);
        Config cfg;
        CpuPetManager pet(cfg, [] { return 0.0; });
        for (int i = 0; i < 3; ++i) pet.get_next_frame();
        QCOMPARE(pet._frame_index, 3);
        set_apps_theme(0);
        QCOMPARE(frame_number(pet.get_next_frame()), 0);
        QCOMPARE(pet._frame_index, 0);
    }

    void interval_for_load_data() {
        QTest::addColumn<double>("smoothed");
        QTest::addColumn<int>("interval");
        QTest::newRow("idle") << 0.0 << 500;
        QTest::newRow("25") << 25.0 << 387;
        QTest::newRow("50") << 50.0 << 275;
        QTest::newRow("90") << 90.0 << 95;
        QTest::newRow("full") << 100.0 << 50;
        QTest::newRow("above 100") << 180.0 << 50;
        QTest::newRow("negative") << -5.0 << 500;
    }
    void interval_for_load() {
        QFETCH(double, smoothed);
        QFETCH(int, interval);
        QCOMPARE(pet_interval_for_load(smoothed), interval);
    }

    void pace_follows_smoothed_load_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("load");
        QTest::addColumn<QList<int>>("intervals");
        QTest::newRow("rising") << 0.0 << 100.0 << QList<int>{365, 270, 204, 158, 125, 102, 87, 75};
        QTest::newRow("falling") << 100.0 << 0.0 << QList<int>{185, 279, 345, 391, 424};
    }
    void pace_follows_smoothed_load() {
        QFETCH(double, start);
        QFETCH(double, load);
        QFETCH(QList<int>, intervals);
        ProgramDirs dirs;
        Config cfg;
        CpuPetManager pet(cfg, [load] { return load; });
        pet._cpu_smooth = start;
        pet.start();
        QList<int> seen;
        for (int i = 0; i < intervals.size(); ++i) {
            pet.update_animation();
            seen << pet.timer->interval();
        }
        QCOMPARE(seen, intervals);
        QVERIFY(pet.timer->isActive());
    }

    void stopped_manager_takes_no_sample() {
        ProgramDirs dirs;
        Config cfg;
        ScriptedLoad load{{30.0, 100.0}};
        CpuPetManager pet(cfg, load.sampler());
        const int interval = pet.timer->interval();
        pet.update_animation();
        QCOMPARE(load.readings, 1);  // only construction's
        QCOMPARE(pet._cpu_smooth, 30.0);
        QCOMPARE(pet.timer->interval(), interval);
    }

    void start_and_stop_are_idempotent() {
        ProgramDirs dirs;
        Config cfg;
        CpuPetManager pet(cfg, [] { return 50.0; });
        pet.start();
        QCOMPARE(pet.timer->interval(), 100);
        pet._cpu_smooth = 50.0;
        pet.update_animation();
        QCOMPARE(pet.timer->interval(), 275);
        pet.start();  // running already: the pace in force stays
        QCOMPARE(pet.timer->interval(), 275);
        QVERIFY(pet.is_running);
        pet.stop();
        pet.stop();
        QVERIFY(!pet.is_running);
        QVERIFY(!pet.timer->isActive());
        pet.start();
        QCOMPARE(pet.timer->interval(), 100);
    }

    void pacing_timer_runs_update_animation() {
        ProgramDirs dirs;
        Config cfg;
        ScriptedLoad load{{0.0, 100.0, 100.0}};
        CpuPetManager pet(cfg, load.sampler());
        pet.start();
        QTRY_VERIFY_WITH_TIMEOUT(load.readings >= 2, 2000);
        QVERIFY(pet.timer->interval() < 500);
    }

    void tint_data() {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("alpha");
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("50") << 50.0 << 127;
        QTest::newRow("100") << 100.0 << 254;
        QTest::newRow("above 100 clamps") << 300.0 << 255;
        QTest::newRow("negative clamps") << -20.0 << 0;
    }
    void tint() {
        QFETCH(double, opacity);
        QFETCH(int, alpha);
        ProgramDirs dirs;
        write_frame(set_dir("cat", "light") + "/f.ico", QColor(0, 0, 255));
        Config cfg;
        cfg.set("pet_tint_enabled", true);
        cfg.set("pet_tint_color", "#ff0000");
        cfg.set("pet_tint_opacity", opacity);
        CpuPetManager pet(cfg, [] { return 0.0; });
        const QIcon stored = pet.frames["cat"]["light"][0];

        const std::optional<QIcon> first = pet.get_next_frame();
        const std::optional<QIcon> second = pet.get_next_frame();
        QVERIFY(first && second);
        QVERIFY(first->cacheKey() != stored.cacheKey());  // a new icon every call,
        QVERIFY(first->cacheKey() != second->cacheKey());
        const QImage image = first->pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(32, 32));
        const double a = alpha / 255.0;
        const QRgb centre = image.pixel(16, 16);
        QVERIFY2(std::abs(qRed(centre) - 255 * a) <= 1.0, qPrintable(QString::number(qRed(centre))));
        QVERIFY(std::abs(qBlue(centre) - 255 * (1 - a)) <= 1.0);
        QCOMPARE(qAlpha(centre), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);  // transparent stays transparent
        // and the stored frame is untouched.
        QCOMPARE(stored.pixmap(32, 32).toImage().pixel(16, 16), qRgb(0, 0, 255));
    }

    // A tinted frame keeps every size of the stored one, each tinted at its
    // own pixels, for the tray to take the size it asks for.
    void tint_keeps_every_size() {
        ProgramDirs dirs;
        QIcon sizes;
        for (int side : {16, 24, 32}) {
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(QColor(0, 0, 255));
            sizes.addPixmap(QPixmap::fromImage(image));
        }
        Config cfg;
        cfg.set("pet_tint_enabled", true);
        cfg.set("pet_tint_color", "#ff0000");
        cfg.set("pet_tint_opacity", 100.0);
        CpuPetManager pet(cfg, [] { return 0.0; });
        pet.frames["cat"]["light"] = {sizes};
        pet.frames["cat"]["dark"] = {sizes};
        const std::optional<QIcon> tinted = pet.get_next_frame();
        QVERIFY(tinted);
        QCOMPARE(tinted->availableSizes(), sizes.availableSizes());
        for (const QSize& size : tinted->availableSizes()) {
            const QImage image = tinted->pixmap(size).toImage();
            QCOMPARE(image.size(), size);
            QVERIFY(qRed(image.pixel(size.width() / 2, size.height() / 2)) >= 250);
        }
    }

    // Every folder under the user's pets folder with readable frames is a
    // pet, after the three that come with the program, in name order: frames
    // per theme or for both, .png and .ico in file-name order, at most 64.
    // Folders without a readable frame, or with a built-in animal's name,
    // are left out and named on standard output.
    void own_pets() {
        ProgramDirs dirs;
        write_png(own_dir("zebra") + "/light/1.png", QColor(10, 0, 0));
        write_png(own_dir("zebra") + "/light/2.png", QColor(20, 0, 0));
        write_png(own_dir("zebra") + "/dark/a.png", QColor(30, 0, 0));
        write_png(own_dir("blob") + "/b.png", QColor(20, 0, 0));
        write_frame(own_dir("blob") + "/A.ico", QColor(10, 0, 0));
        ProgramDirs::write(own_dir("blob") + "/c.png", "not a picture");
        ProgramDirs::write(own_dir("blob") + "/notes.txt", "x");
        ProgramDirs::write(own_dir("empty") + "/a.png", "not a picture");
        write_png(own_dir("Cat") + "/a.png", Qt::red);
        QDir().mkpath(own_dir("nothing"));
        for (int i = 0; i < 70; ++i) write_png(own_dir("many") + QString("/f%1.png").arg(i, 2, 10, QChar('0')), Qt::blue, QSize(4, 4));

        testing::StdoutCapture out;
        Config cfg;
        CpuPetManager pet(cfg, [] { return 0.0; });
        QCOMPARE(pet.animals(), (QStringList{"cat", "parrot", "horse", "blob", "many", "zebra"}));
        const auto numbers = [&](const QString& animal, const QString& theme) {
            QList<int> list;
            for (const QIcon& icon : pet.frames[animal][theme]) list << frame_number(icon);
            return list;
        };
        QCOMPARE(numbers("zebra", "light"), (QList<int>{0, 1}));
        QCOMPARE(numbers("zebra", "dark"), (QList<int>{2}));
        QCOMPARE(numbers("blob", "light"), (QList<int>{0, 1}));
        QCOMPARE(numbers("blob", "dark"), (QList<int>{0, 1}));
        QCOMPARE(pet.frames["many"]["light"].size(), size_t(CpuPetManager::MAX_OWN_FRAMES));
        for (const char* left_out : {"empty", "Cat", "nothing"}) {
            QVERIFY(!pet.frames.count(left_out));
            QVERIFY2(out.text().find(std::string("'") + left_out + "'") != std::string::npos, out.text().c_str());
        }
        QVERIFY(out.text().find("'zebra'") == std::string::npos);

        // A pet of the user's own is chosen, stored and shown like any other.
        pet.set_animal("zebra");
        QCOMPARE(cfg.get("pet_animal"), JsonValue("zebra"));
        QCOMPARE(frame_number(pet.get_next_frame()), 1);
        pet.set_animal("Zebra");  // another name: ignored
        QCOMPARE(pet.current_animal, QString("zebra"));

        // Read afresh: a pet added since appears, one removed goes.
        QDir(own_dir("zebra")).removeRecursively();
        write_png(own_dir("ant") + "/a.png", Qt::black);
        pet.load_all_frames();
        QCOMPARE(pet.animals(), (QStringList{"cat", "parrot", "horse", "ant", "blob", "many"}));
        QVERIFY(!pet.frames.count("zebra"));
    }

    // A picture of any size and shape is offered at the tray's sizes, whole
    // and centred.
    void own_frames_fit_the_tray() {
        ProgramDirs dirs;
        write_png(own_dir("wide") + "/a.png", QColor(10, 0, 0), QSize(300, 100));
        Config cfg;
        CpuPetManager pet(cfg, [] { return 0.0; });
        const QIcon& icon = pet.frames["wide"]["light"].at(0);
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QVERIFY(icon.availableSizes().contains(QSize(64, 64)));
        const QImage image = icon.pixmap(QSize(32, 32)).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        QCOMPARE(qAlpha(image.pixel(16, 2)), 0);  // above the band
        QCOMPARE(qRed(image.pixel(16, 16)), 10);
        QCOMPARE(qRed(image.pixel(0, 16)), 10);  // the whole width
    }

    // Below a few percent of smoothed load the pet shows its resting frames
    // (from the first), and runs again once the load is back; two thresholds
    // keep a load that hovers from flipping the pose. A pet without resting
    // frames keeps running.
    void rests_when_the_computer_does_data() {
        QTest::addColumn<QString>("animal");
        QTest::newRow("built in") << "cat";
        QTest::newRow("own") << "blob";
    }
    void rests_when_the_computer_does() {
        QFETCH(QString, animal);
        ProgramDirs dirs;
        const QString folder = animal == "cat" ? PETS_DIR + "/cat" : own_dir(animal);
        const QString idle = animal == "cat" ? folder + "/idle/light" : folder + "/idle";
        // The built-in animals' frames are icons; the user's may be pictures.
        for (int i = 0; i < 3; ++i) {
            const QColor colour(10 * (i + 1), 0, 0);
            if (animal == "cat")
                write_frame(folder + QString("/light/r%1.ico").arg(i), colour);
            else
                write_png(folder + QString("/light/r%1.png").arg(i), colour);
        }
        write_png(idle + "/i0.png", QColor(80, 0, 0));
        write_png(idle + "/i1.png", QColor(90, 0, 0));
        write_frame(PETS_DIR + "/horse/light/r.ico", QColor(10, 0, 0));  // no resting frames

        ScriptedLoad load{{50.0}};
        Config cfg;
        CpuPetManager pet(cfg, load.sampler());
        pet.set_animal(animal);
        pet.start();
        const auto step = [&](double instant) {
            load.loads.push_back(instant);
            pet.update_animation();
            return frame_number(pet.get_next_frame());
        };
        QCOMPARE(step(50), 1);
        QVERIFY(!pet.resting());
        // The smoothed load falls below 3 % after several quiet ticks.
        int ticks = 0, shown = -1;
        while (!pet.resting() && ticks < 30) {
            shown = step(0);
            ++ticks;
        }
        QVERIFY(pet.resting());
        QCOMPARE(shown, 7);  // the first resting frame, at once
        QCOMPARE(frame_number(pet.get_next_frame()), 8);
        QCOMPARE(frame_number(pet.get_next_frame()), 7);
        // Hovering at 4 %: still resting.
        for (int i = 0; i < 20; ++i) step(4);
        QVERIFY(pet.resting());
        // Back at work: the run from its first frame.
        QCOMPARE(step(60), 0);
        QVERIFY(!pet.resting());

        pet.set_animal("horse");
        for (int i = 0; i < 30; ++i) step(0);
        QVERIFY(pet.resting());
        QCOMPARE(frame_number(pet.get_next_frame()), 0);  // no resting frames: the run goes on
    }

    void load_text_data() {
        QTest::addColumn<double>("load");
        QTest::addColumn<QString>("text");
        QTest::newRow("idle") << 0.0 << "CPU 0 %";
        QTest::newRow("rounded") << 22.5 << "CPU 23 %";
        QTest::newRow("just under") << 99.6 << "CPU 100 %";
        QTest::newRow("below") << -3.0 << "CPU 0 %";
        QTest::newRow("above") << 140.0 << "CPU 100 %";
    }
    void load_text() {
        QFETCH(double, load);
        QFETCH(QString, text);
        QCOMPARE(pet_load_text(load), text);
    }

    void untinted_frame_is_the_stored_icon() {
        ProgramDirs dirs;
        write_frame(set_dir("cat", "light") + "/f.ico", QColor(0, 0, 255));
        Config cfg;
        CpuPetManager pet(cfg, [] { return 0.0; });
        QCOMPARE(pet.get_next_frame()->cacheKey(), pet.frames["cat"]["light"][0].cacheKey());
    }
};

QTEST_MAIN(TestCpuPetManager)
#include "test_cpu_pet_manager.moc"
