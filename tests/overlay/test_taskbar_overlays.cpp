// One overlay per taskbar, on a desktop of fake taskbars: overlays come and
// go with the taskbars, each lies on its own, and all follow the same
// settings and visualizer heights.

#include "config/settings.h"
#include "overlay/taskbar_overlay.h"
#include "overlay/taskbar_overlays.h"
#include "support/fake_surface.h"
#include "support/fake_taskbar.h"
#include "support/overlay_support.h"
#include "support/program_dirs.h"

#include <QTimer>
#include <QtTest>

#include <algorithm>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace lumistrip;
using lumistrip::testing::FakeDesktop;
using lumistrip::testing::ProgramDirs;

namespace {

using Ids = QVector<int>;

std::uintptr_t window_of(TaskbarOverlay* overlay) { return static_cast<std::uintptr_t>(overlay->winId()); }

}  // namespace

class TestTaskbarOverlays : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramDirs> dirs_;
    Config cfg_;
    std::unique_ptr<Settings> settings_;
    FakeDesktop desktop_;

    // Taskbar `id` lies on monitor id - 1, from the left.
    static TrackedTaskbar panel(int id) { return FakeDesktop::bottom_panel(std::uintptr_t(id), 1280L * (id - 1)); }
    void set_taskbars(const Ids& ids) {
        desktop_.taskbars.clear();
        for (int id : ids) desktop_.taskbars.push_back(panel(id));
    }
    // Made and started as the tray application does.
    std::unique_ptr<TaskbarOverlays> start() {
        auto overlays = std::make_unique<TaskbarOverlays>(*settings_, desktop_.sources());
        overlays->primary()->apply_settings();
        if (settings_->get(keys::overlay_enabled)) overlays->primary()->show_overlay();
        return overlays;
    }
    static void tick(TaskbarOverlays& overlays) { overlays.primary()->reposition_to_taskbar(); }
    static void tick_all(TaskbarOverlays& overlays) {
        for (TaskbarOverlay* overlay : overlays.all()) overlay->reposition_to_taskbar();
    }

    // Each shown overlay lies on one taskbar of `ids` and each of those has one.
    void verify_one_on_each(TaskbarOverlays& overlays, const Ids& ids) {
        QVector<TaskbarRect> covered;
        for (TaskbarOverlay* overlay : overlays.all())
            if (overlay->isVisible()) {
                const auto it = desktop_.placed.find(window_of(overlay));
                QVERIFY2(it != desktop_.placed.end(), "a shown overlay was never placed");
                covered.push_back(it->second);
            }
        QVector<TaskbarRect> wanted;
        for (int id : ids) wanted.push_back(panel(id).taskbar.rect);
        const auto by_left = [](const TaskbarRect& a, const TaskbarRect& b) { return a.left < b.left; };
        std::sort(covered.begin(), covered.end(), by_left);
        std::sort(wanted.begin(), wanted.end(), by_left);
        QCOMPARE(covered.size(), wanted.size());
        QVERIFY(covered == wanted);
        QCOMPARE(overlays.all().size(), std::size_t(std::max(1, int(ids.size()))));
    }

private Q_SLOTS:
    void init() {
        dirs_ = std::make_unique<ProgramDirs>();
        cfg_ = Config();
        cfg_.set("enable_glass_effect", false);
        settings_ = std::make_unique<Settings>(cfg_);
        desktop_ = FakeDesktop();
    }

    void overlays_follow_the_taskbars_data() {
        QTest::addColumn<Ids>("before");
        QTest::addColumn<Ids>("after");
        QTest::newRow("a second monitor's taskbar appears") << Ids{1} << Ids{1, 2};
        QTest::newRow("the second one goes") << Ids{1, 2} << Ids{1};
        // The primary overlay moves to what is now the first taskbar; no
        // second overlay is left on it.
        QTest::newRow("the primary one goes") << Ids{1, 2} << Ids{2};
        QTest::newRow("the primary one comes back first") << Ids{2} << Ids{1, 2};
        QTest::newRow("three, then another three") << Ids{1, 2, 3} << Ids{3, 4, 5};
        QTest::newRow("every taskbar goes") << Ids{1, 2} << Ids{};
    }

    void overlays_follow_the_taskbars() {
        QFETCH(Ids, before);
        QFETCH(Ids, after);
        set_taskbars(before);
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        verify_one_on_each(overlays, before);

        std::vector<std::uintptr_t> windows;
        for (TaskbarOverlay* overlay : overlays.all()) windows.push_back(window_of(overlay));
        set_taskbars(after);
        tick(overlays);
        tick_all(overlays);
        verify_one_on_each(overlays, after);
        tick(overlays);  // an overlay whose taskbar the primary one took over goes now
        // The windows of overlays that went are no longer the source's to keep on top.
        const std::vector<TaskbarOverlay*> now = overlays.all();
        for (std::uintptr_t window : windows)
            if (std::none_of(now.begin(), now.end(), [&](TaskbarOverlay* o) { return window_of(o) == window; }))
                QVERIFY(std::count(desktop_.forgotten.begin(), desktop_.forgotten.end(), window) == 1);
    }

    // When the primary taskbar goes, the primary overlay moves onto the next
    // one; that taskbar's own overlay stays shown until the tick after, so
    // the strip there never blinks off.
    void taken_over_overlay_goes_a_tick_later() {
        set_taskbars({1, 2});
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        TaskbarOverlay* second = overlays.overlay_of(2);
        const std::uintptr_t window = window_of(second);
        set_taskbars({2});
        tick(overlays);
        QCOMPARE(desktop_.placed[window_of(overlays.primary())], panel(2).taskbar.rect);
        QVERIFY(second->isVisible());
        QVERIFY(std::count(desktop_.forgotten.begin(), desktop_.forgotten.end(), window) == 0);
        tick(overlays);
        QVERIFY(std::count(desktop_.forgotten.begin(), desktop_.forgotten.end(), window) == 1);
        verify_one_on_each(overlays, {2});
    }

    // A fullscreen window on one monitor hides that monitor's overlay only.
    void fullscreen_hides_only_its_taskbars_overlay() {
        set_taskbars({1, 2});
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        desktop_.taskbars[1].fullscreen = true;
        tick(overlays);
        tick_all(overlays);
        QVERIFY(overlays.overlay_of(1)->isVisible());
        QVERIFY(!overlays.overlay_of(2)->isVisible());
        desktop_.taskbars[1].fullscreen = false;
        tick(overlays);
        tick_all(overlays);
        verify_one_on_each(overlays, {1, 2});
    }

    // Switched off, every overlay hides and the source is let go; switched on,
    // a new one finds every taskbar again.
    void switched_off_lets_the_source_go() {
        set_taskbars({1, 2});
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        QCOMPARE(desktop_.sources_alive, 1);
        settings_->set(keys::overlay_enabled, false, Settings::Write::Later);
        QCOMPARE(desktop_.sources_alive, 0);
        for (TaskbarOverlay* overlay : overlays.all()) QVERIFY(!overlay->isVisible());
        const int updates = desktop_.updates;
        QTest::qWait(250);  // two of the primary overlay's ticks
        QCOMPARE(desktop_.updates, updates);
        QCOMPARE(desktop_.sources_alive, 0);

        settings_->set(keys::overlay_enabled, true, Settings::Write::Later);
        QCOMPARE(desktop_.sources_alive, 1);
        verify_one_on_each(overlays, {1, 2});
    }

    // Where the source tells of changes through a descriptor (X11), a quiet
    // desktop ticks no overlay at all; news ticks every overlay at once, the
    // primary one first, and while the source has more to settle they tick
    // every 100 ms. An overlay made for a new taskbar, and the source made
    // again after the overlay was switched off and on, follow the same way.
    void overlays_tick_only_on_news() {
#ifdef Q_OS_WIN
        QSKIP("Windows has no descriptor to wait on: the overlays tick on their timers there");
#else
        int news[2];
        QCOMPARE(::pipe(news), 0);
        ::fcntl(news[0], F_SETFL, O_NONBLOCK);
        const auto tell = [&] { QCOMPARE(::write(news[1], "x", 1), ssize_t(1)); };
        const auto own_timers_idle = [](TaskbarOverlays& overlays) {
            for (TaskbarOverlay* overlay : overlays.all())
                if (overlay->findChild<QTimer*>("reposition_timer", Qt::FindDirectChildrenOnly)->isActive())
                    return false;
            return true;
        };
        desktop_.wake_descriptor = news[0];
        set_taskbars({1, 2});
        {
            const auto started = start();
            TaskbarOverlays& overlays = *started;
            auto* timer = overlays.findChild<QTimer*>(QStringLiteral("tick_timer"));
            QVERIFY(timer);
            QTRY_VERIFY(!timer->isActive());
            verify_one_on_each(overlays, {1, 2});
            QVERIFY(own_timers_idle(overlays));
            int updates = desktop_.updates;
            QTest::qWait(350);
            QCOMPARE(desktop_.updates, updates);

            // Both taskbars move and the second one's overlay follows in the same tick.
            desktop_.taskbars[0].taskbar.rect.top -= 8;
            desktop_.taskbars[1].taskbar.rect.top -= 16;
            tell();
            QTRY_COMPARE(desktop_.placed[window_of(overlays.overlay_of(2))], desktop_.taskbars[1].taskbar.rect);
            QCOMPARE(desktop_.placed[window_of(overlays.primary())], desktop_.taskbars[0].taskbar.rect);
            QTRY_VERIFY(!timer->isActive());
            updates = desktop_.updates;
            QTest::qWait(350);
            QCOMPARE(desktop_.updates, updates);

            // More to settle: ticks go on until it is settled.
            desktop_.more_to_settle = true;
            tell();
            QTRY_VERIFY(desktop_.updates >= updates + 3);
            desktop_.more_to_settle = false;
            QTRY_VERIFY(!timer->isActive());

            // A third taskbar comes: its overlay lies on it and ticks with the others.
            set_taskbars({1, 2, 3});
            tell();
            QTRY_VERIFY(overlays.overlay_of(3) && overlays.overlay_of(3)->isVisible());
            QCOMPARE(desktop_.placed[window_of(overlays.overlay_of(3))], panel(3).taskbar.rect);
            QTRY_VERIFY(!timer->isActive());
            QVERIFY(own_timers_idle(overlays));

            // Off and on: a new source, followed the same way.
            settings_->set(keys::overlay_enabled, false, Settings::Write::Later);
            QVERIFY(!timer->isActive());
            settings_->set(keys::overlay_enabled, true, Settings::Write::Later);
            QCOMPARE(desktop_.sources_alive, 1);
            QTRY_VERIFY(!timer->isActive());
            QVERIFY(own_timers_idle(overlays));
            set_taskbars({2});
            tell();
            QTRY_COMPARE(desktop_.placed[window_of(overlays.primary())], panel(2).taskbar.rect);
            QTRY_VERIFY(!timer->isActive());
            verify_one_on_each(overlays, {2});
        }
        ::close(news[0]);
        ::close(news[1]);
#endif
    }

    // Asked to look again (the taskbar was made again), the overlays match at
    // once, without waiting for a tick.
    void rediscovery_matches_at_once() {
        set_taskbars({1});
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        set_taskbars({5, 6});
        overlays.rediscover();
        QCOMPARE(desktop_.rediscoveries, 1);
        verify_one_on_each(overlays, {5, 6});
    }

    // Where taskbars are shown through surfaces of their own (Wayland), each
    // overlay paints into its taskbar's surface, no window shows and none is
    // placed; when the primary taskbar goes, the primary overlay paints into
    // the next one's surface.
    void overlays_show_through_their_taskbars_surfaces() {
        testing::FakeSurface one, two;
        one.configure(QSize(1280, 40), 1);
        two.configure(QSize(1280, 40), 1);
        desktop_.surfaces = {{1, &one}, {2, &two}};
        set_taskbars({1, 2});
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        tick_all(overlays);
        QTRY_VERIFY(!one.pictures.empty() && !two.pictures.empty());
        QCOMPARE(overlays.primary()->surface(), &one);
        QCOMPARE(overlays.overlay_of(2)->surface(), &two);
        for (TaskbarOverlay* overlay : overlays.all()) {
            QVERIFY(overlay->showing());
            QVERIFY(!overlay->isVisible());
        }
        QVERIFY(desktop_.placed.empty());

        set_taskbars({2});
        desktop_.surfaces.erase(1);
        tick(overlays);
        QCOMPARE(overlays.primary()->surface(), &two);
        const std::size_t before = two.pictures.size();
        two.frame_done();
        QTRY_VERIFY(two.pictures.size() > before);
        tick(overlays);  // the overlay it took over from goes
        QCOMPARE(overlays.all().size(), std::size_t(1));
    }

    // A Wayland compositor without the layer shell: no way to show a strip,
    // and that is the problem told.
    void no_layer_shell_is_told() {
        desktop_.overlays_supported = false;
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        tick(overlays);
        QCOMPARE(overlays.problem(), StripProblem::no_layer_shell);
    }

    // Without a compositing manager every strip hides (it would be opaque
    // over its taskbar) and that is the problem told; with one again, every
    // taskbar has its strip back.
    void no_compositor_hides_every_strip() {
        set_taskbars({1, 2});
        desktop_.compositing = false;
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        QSignalSpy told(&overlays, &TaskbarOverlays::problem_changed);
        tick(overlays);
        tick_all(overlays);
        QCOMPARE(overlays.all().size(), std::size_t(2));
        for (TaskbarOverlay* overlay : overlays.all()) QVERIFY(!overlay->isVisible());
        QCOMPARE(overlays.problem(), StripProblem::no_compositor);

        desktop_.compositing = true;
        tick(overlays);
        tick_all(overlays);
        verify_one_on_each(overlays, {1, 2});
        QCOMPARE(overlays.problem(), StripProblem::none);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).value<StripProblem>(), StripProblem::none);

        desktop_.compositing = false;
        tick(overlays);
        tick_all(overlays);
        for (TaskbarOverlay* overlay : overlays.all()) QVERIFY(!overlay->isVisible());
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(1).at(0).value<StripProblem>(), StripProblem::no_compositor);
    }

    // No taskbar for 3 s is a problem, once; a taskbar found ends it, its
    // going starts the wait again; no compositor comes first; switched off,
    // there is none. The wait is the timer's; the test shortens it.
    void no_taskbar_after_a_while() {
        set_taskbars({});
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        auto* wait = overlays.findChild<QTimer*>(QStringLiteral("no_taskbar_timer"));
        QVERIFY(wait);
        QCOMPARE(wait->interval(), 3000);
        QVERIFY(wait->isActive());  // since switching on
        QCOMPARE(overlays.problem(), StripProblem::none);
        wait->setInterval(200);
        wait->start();
        QSignalSpy told(&overlays, &TaskbarOverlays::problem_changed);
        QTRY_COMPARE(overlays.problem(), StripProblem::no_taskbar);
        QTest::qWait(300);
        QCOMPARE(told.size(), 1);

        set_taskbars({1});
        tick(overlays);
        QCOMPARE(overlays.problem(), StripProblem::none);
        QVERIFY(!wait->isActive());

        set_taskbars({});
        tick(overlays);
        QVERIFY(wait->isActive());  // the last one went
        QCOMPARE(overlays.problem(), StripProblem::none);
        QTRY_COMPARE(overlays.problem(), StripProblem::no_taskbar);

        desktop_.compositing = false;
        tick(overlays);
        QCOMPARE(overlays.problem(), StripProblem::no_compositor);

        settings_->set(keys::overlay_enabled, false, Settings::Write::Later);
        QCOMPARE(overlays.problem(), StripProblem::none);
        QVERIFY(!wait->isActive());
        const QVector<StripProblem> expected = {StripProblem::no_taskbar, StripProblem::none,
                                                StripProblem::no_taskbar, StripProblem::no_compositor,
                                                StripProblem::none};
        QVector<StripProblem> seen;
        for (const QList<QVariant>& signal : told) seen.push_back(signal.at(0).value<StripProblem>());
        QCOMPARE(seen, expected);
    }

    // The problem reaches a receiver in another thread's turn too (a queued
    // connection copies it).
    void problem_crosses_a_queued_connection() {
        set_taskbars({1});
        desktop_.compositing = false;
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        QVector<StripProblem> seen;
        QObject receiver;
        connect(&overlays, &TaskbarOverlays::problem_changed, &receiver,
                [&seen](StripProblem p) { seen.push_back(p); }, Qt::QueuedConnection);
        desktop_.compositing = true;
        tick(overlays);
        desktop_.compositing = false;
        tick(overlays);
        QTRY_COMPARE(seen, (QVector<StripProblem>{StripProblem::none, StripProblem::no_compositor}));
    }

    // Every overlay draws the same bars from the same heights.
    void heights_reach_every_overlay() {
        cfg_.set("viz_enabled", true);
        set_taskbars({1, 2});
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        QCOMPARE(overlays.all().size(), std::size_t(2));
        for (TaskbarOverlay* overlay : overlays.all()) overlay->resize(640, 40);
        const QImage silent = testing::render(*overlays.primary());
        for (int i = 0; i < 5; ++i) overlays.update_visualizer_data(BarHeights(64, 0.8));
        const QImage first = testing::render(*overlays.overlay_of(1));
        const QImage second = testing::render(*overlays.overlay_of(2));
        QVERIFY(first != silent);
        QVERIFY(first == second);
    }

    // Each overlay lays itself out along its own taskbar's edge, and follows
    // a taskbar moved to another edge.
    void each_overlay_takes_its_taskbars_edge() {
        set_taskbars({1, 2});
        desktop_.taskbars[1].taskbar.rect = {1280, 0, 1328, 800};
        desktop_.taskbars[1].taskbar.edge = TaskbarEdge::left;
        const auto started = start();
        TaskbarOverlays& overlays = *started;
        tick_all(overlays);
        QCOMPARE(overlays.overlay_of(1)->edge(), TaskbarEdge::bottom);
        QCOMPARE(overlays.overlay_of(2)->edge(), TaskbarEdge::left);

        desktop_.taskbars[0].taskbar.rect = {0, 0, 1280, 30};
        desktop_.taskbars[0].taskbar.edge = TaskbarEdge::top;
        desktop_.taskbars[1].taskbar.rect = {2512, 0, 2560, 800};
        desktop_.taskbars[1].taskbar.edge = TaskbarEdge::right;
        tick(overlays);
        tick_all(overlays);
        QCOMPARE(overlays.overlay_of(1)->edge(), TaskbarEdge::top);
        QCOMPARE(overlays.overlay_of(2)->edge(), TaskbarEdge::right);
    }
};

QTEST_MAIN(TestTaskbarOverlays)
#include "test_taskbar_overlays.moc"
