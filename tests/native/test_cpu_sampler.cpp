// The CPU sampler reads the whole system's load: percentages from 0 to 100
// that go up while every processor is kept busy.

#include "pet/cpu_sampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace lumistrip;

namespace {

// Keeps every processor busy until destroyed.
class Spinners {
public:
    Spinners() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long long x = 0;
                while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
            });
    }
    ~Spinners() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

TEST(CpuSampler, ReadingsArePercentages) {
    CpuSampler sampler;
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double p = sampler.sample();
        EXPECT_GE(p, 0.0);
        EXPECT_LE(p, 100.0);
    }
    // Right after a reading little or no time has passed; still in range.
    const double again = sampler.sample();
    EXPECT_GE(again, 0.0);
    EXPECT_LE(again, 100.0);
}

TEST(CpuSampler, RisesWhileEveryProcessorSpins) {
    CpuSampler sampler;
    double busy = 0.0;
    {
        Spinners spinners;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sampler.sample();  // from here on the spinners run all the time
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        busy = sampler.sample();
    }
    // The machine is shared, so only a floor is certain: our threads alone
    // ask for all of it.
    EXPECT_GE(busy, 60.0);
    EXPECT_LE(busy, 100.0);
}

}  // namespace

// Readings of the counters as the platform gives them, in clock ticks.
TEST(CpuSampler, ReadingWithinOneTickKeepsTheLastAnswer) {
    CpuSampler sampler;
    const CpuSampler::Times base = {1000, 4000};
    sampler.take(base);  // below the system's own counters: a fresh start
    EXPECT_DOUBLE_EQ(sampler.take({base.busy + 100, base.total + 200}), 50.0);
    // The pet's second timer reads again within the same tick: still 50, not 0.
    EXPECT_DOUBLE_EQ(sampler.take({base.busy + 100, base.total + 200}), 50.0);
    // The next tick counts from the last reading that measured something.
    EXPECT_DOUBLE_EQ(sampler.take({base.busy + 300, base.total + 400}), 100.0);
    EXPECT_DOUBLE_EQ(sampler.take({base.busy + 300, base.total + 500}), 0.0);
}

TEST(CpuSampler, CountersThatGoBackStartAfresh) {
    CpuSampler sampler;
    sampler.take({1000, 4000});  // a fresh start, as above
    EXPECT_DOUBLE_EQ(sampler.take({1100, 4100}), 100.0);
    EXPECT_DOUBLE_EQ(sampler.take({10, 20}), 100.0);  // the last answer
    EXPECT_DOUBLE_EQ(sampler.take({20, 40}), 50.0);   // measured from the new start
}
