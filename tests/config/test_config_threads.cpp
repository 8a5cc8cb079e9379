// The capture worker reads viz_bars and viz_sensitivity on its own thread
// while the GUI thread writes keys. Each read must see a whole value from
// before or after a write. Run under ThreadSanitizer this also proves the
// absence of data races.

#include "config/config.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace lumistrip;

class TestConfigThreads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void worker_reads_race_free_against_gui_writes() {
        Config cfg;
        std::atomic<bool> done{false};
        std::atomic<long> reads{0};
        std::atomic<long> torn{0};
        // Reads that saw a value other than the one before: there are some
        // only when reads really fall between writes.
        std::atomic<long> changes_seen{0};

        std::thread worker([&] {
            JsonValue before;
            while (!done.load()) {
                const JsonValue bars = cfg.get("viz_bars", 64);
                const JsonValue sensitivity = cfg.get("viz_sensitivity", 50);
                // Every value ever written is a whole number from 1 to 100,
                // or the text written in between.
                for (const JsonValue* v : {&bars, &sensitivity}) {
                    if (v->is_string()) {
                        if (v->get<std::string>() != std::string(300, 'x')) ++torn;
                    } else if (!v->is_number_integer() || v->get<int64_t>() < 1 || v->get<int64_t>() > 100) {
                        ++torn;
                    }
                }
                if (sensitivity != before) ++changes_seen;
                before = sensitivity;
                ++reads;
            }
        });

        // The writes begin once the worker reads, and every 16 writes wait for
        // a read of its own, so reads fall between writes all along rather than
        // before or after them, however the two threads are scheduled.
        while (reads.load() == 0) std::this_thread::yield();
        const long reads_before = reads.load();
        for (long i = 0; i < 20000; ++i) {
            if (i % 16 == 0) {
                const long seen = reads.load();
                while (reads.load() == seen) std::this_thread::yield();
            }
            cfg.set("viz_sensitivity", 1 + i % 100);
            cfg.set("viz_bars", 1 + (i * 7) % 100);
            cfg.set("display_mode", i % 2 ? "Fit" : "Tile");  // writes of other keys too
            if (i % 1000 == 0) cfg.set("viz_sensitivity", std::string(300, 'x'));
        }
        const long reads_during = reads.load() - reads_before;
        done = true;
        worker.join();
        QCOMPARE(torn.load(), 0L);
        QVERIFY2(reads_during >= 1250, qPrintable(QString::number(reads_during)));
        QVERIFY2(changes_seen.load() >= 1000, qPrintable(QString::number(changes_seen.load())));
    }
};

QTEST_GUILESS_MAIN(TestConfigThreads)
#include "test_config_threads.moc"
