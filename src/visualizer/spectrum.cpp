#include "visualizer/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#ifdef _WIN32
#include <pthread.h>
#endif
#include <string>

namespace lumistrip {
namespace {

// log10 of a positive, finite x as exponent * log10(2) + log(mantissa) / ln(10),
// with the mantissa in [1, 2) (or [0.5, 1) below 1). The C libraries'
// log10 differ in the last bit (mingw's is one unit below glibc's for 22050),
// and the top bar's last bin depends on that bit; their log agrees, and this
// split gives glibc's log10 bit for bit on both.
double log10_of(double x) {
    constexpr double INV_LN10 = 4.34294481903251816668e-01;
    constexpr double LOG10_2_HI = 3.01029995663611771306e-01;
    constexpr double LOG10_2_LO = 3.69423907715893078616e-13;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    const int below_one = exponent < 0 ? 1 : 0;
    // The mantissa with the exponent of 1 (or of 0.5 below 1).
    bits = (bits & 0x000fffffffffffffULL) | (static_cast<std::uint64_t>(0x3ff - below_one) << 52);
    double mantissa;
    std::memcpy(&mantissa, &bits, sizeof mantissa);
    const double k = exponent + below_one;
    return (k * LOG10_2_LO + INV_LN10 * std::log(mantissa)) + k * LOG10_2_HI;
}

constexpr double LOWEST_EDGE = 20.0;
// The 1024 frames of a block, halved, whatever the channel count.
constexpr double MAGNITUDE_DIVISOR = 512.0;
constexpr double PI = 3.14159265358979323846;
// A hair above 200^(-1/0.9) = 0.0027752: beyond s times this a bar is full
// whatever the rounding of the power.
const double FULL_BAR_FACTOR = std::pow(200.0, -1.0 / 0.9) * (1.0 + 1e-9);
// Transforms kept per thread; a worker meets one block length per run.
constexpr std::size_t KEPT_TRANSFORMS = 4;

// FFTW's planner keeps global state and is not thread-safe (only executing a
// plan is), so plans are made and destroyed under one lock.
std::mutex& planner_mutex() {
    static std::mutex mutex;
    return mutex;
}

// One unscaled real-input transform of a fixed length, with its own buffers.
class Transform {
public:
    explicit Transform(std::size_t n) : n_(n) {
        in_ = fftw_alloc_real(n);
        out_ = fftw_alloc_complex(n / 2 + 1);
        if (!in_ || !out_) {
            release_buffers();
            throw std::bad_alloc();
        }
        std::lock_guard<std::mutex> lock(planner_mutex());
        plan_ = fftw_plan_dft_r2c_1d(static_cast<int>(n), in_, out_, FFTW_ESTIMATE);
    }
    ~Transform() {
        {
            std::lock_guard<std::mutex> lock(planner_mutex());
            fftw_destroy_plan(plan_);
        }
        release_buffers();
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    std::size_t size() const { return n_; }
    double* input() { return in_; }
    const fftw_complex* output() const { return out_; }
    void execute() { fftw_execute(plan_); }

private:
    void release_buffers() {
        fftw_free(in_);
        fftw_free(out_);
    }

    std::size_t n_;
    double* in_ = nullptr;
    fftw_complex* out_ = nullptr;
    fftw_plan plan_ = nullptr;
};

// Everything that depends only on the block length, the rate and the bar
// count, kept per thread so no call waits for another.
struct Cache {
    std::vector<std::unique_ptr<Transform>> transforms;  // most recently used last

    std::size_t window_n = 0;
    std::vector<double> window;

    std::size_t ranges_n = 0;
    int ranges_rate = 0;
    int ranges_bars = -1;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;

    std::vector<double> magnitudes;

    Transform& transform(std::size_t n) {
        auto it = std::find_if(transforms.begin(), transforms.end(), [n](const auto& t) { return t->size() == n; });
        if (it == transforms.end()) {
            if (transforms.size() == KEPT_TRANSFORMS) transforms.erase(transforms.begin());
            transforms.push_back(std::make_unique<Transform>(n));
        } else if (it + 1 != transforms.end()) {
            std::rotate(it, it + 1, transforms.end());
        }
        return *transforms.back();
    }

    const std::vector<double>& hann(std::size_t n) {
        if (window_n != n) {
            window.resize(n);
            if (n == 1) {
                window[0] = 1.0;
            } else {
                for (std::size_t k = 0; k < n; ++k)
                    window[k] = 0.5 - 0.5 * std::cos(2.0 * PI * static_cast<double>(k) / static_cast<double>(n - 1));
            }
            window_n = n;
        }
        return window;
    }

    const std::vector<std::pair<std::size_t, std::size_t>>& bin_ranges(std::size_t n, int rate, int bars) {
        if (ranges_n != n || ranges_rate != rate || ranges_bars != bars) {
            ranges = bar_bin_ranges(n, rate, bars);
            ranges_n = n;
            ranges_rate = rate;
            ranges_bars = bars;
        }
        return ranges;
    }
};

#ifdef _WIN32
// mingw's pow() runs on the x87 unit, so its last bit follows the unit's
// precision setting. Windows starts every thread at double precision, but
// wine starts a program's main thread at extended precision: the same block
// gave heights one unit apart from thread to thread. Each thread that
// computes heights sets double precision once, as Windows has it.
void use_double_precision_x87() {
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>((control & ~0x0300u) | 0x0200u);
    __asm__ volatile("fldcw %0" : : "m"(control));
}

// mingw-w64's thread_local objects are destroyed at thread exit after their
// storage was already released, so a Cache there is owned through a
// winpthreads key, whose destructor runs while the thread still exists.
Cache& thread_cache() {
    static const pthread_key_t key = [] {
        pthread_key_t k;
        if (pthread_key_create(&k, [](void* p) { delete static_cast<Cache*>(p); }) != 0) throw std::bad_alloc();
        return k;
    }();
    auto* cache = static_cast<Cache*>(pthread_getspecific(key));
    if (!cache) {
        use_double_precision_x87();
        auto owned = std::make_unique<Cache>();
        if (pthread_setspecific(key, owned.get()) != 0) throw std::bad_alloc();
        cache = owned.release();
    }
    return *cache;
}
#else
Cache& thread_cache() {
    thread_local Cache cache;
    return cache;
}
#endif

double divisor(double sensitivity) { return sensitivity / 100.0 * 5000.0 + 1.0; }

double height_for(double value, double s) {
    if (value == 0.0) return 0.0;
    // Far enough above the value of a full bar, s x 200^(-1/0.9), the power
    // cannot come out below 1: skip it (it is most of the cost of a loud block).
    if (value > s * FULL_BAR_FACTOR && s > 0.0) return 1.0;
    const double h = 200.0 * std::pow(value / s, 0.9);
    // A divisor of 0 or below (a hand-edited sensitivity of -0.02 or less)
    // can give NaN; it draws as no bar.
    if (std::isnan(h)) return 0.0;
    return std::clamp(h, 0.0, 1.0);
}

void check_arguments(std::size_t n, int rate, int bars, double sensitivity) {
    if (bars < 0 || bars > MAX_BARS)
        throw AnalysisError("Bar count " + std::to_string(bars) + " is outside 0 to " + std::to_string(MAX_BARS));
    if (std::isnan(sensitivity)) throw AnalysisError("Sensitivity is not a number");
    if (rate < 1) throw AnalysisError("Invalid sample rate " + std::to_string(rate));
    if (n > static_cast<std::size_t>(INT_MAX)) throw AnalysisError("Block of " + std::to_string(n) + " samples is too long");
}

}  // namespace

std::vector<double> bar_edges(int rate, int bars) {
    const double a = log10_of(LOWEST_EDGE);
    const double b = log10_of(static_cast<double>(rate) / 2.0);
    if (bars <= 0) return {std::pow(10.0, a)};
    std::vector<double> edges(static_cast<std::size_t>(bars) + 1);
    const double step = (b - a) / bars;
    for (int i = 0; i < bars; ++i) edges[static_cast<std::size_t>(i)] = std::pow(10.0, i * step + a);
    // The top edge is computed from b, not set to rate / 2: it lands a hair
    // above or below, which decides whether the last bar reaches bin n / 2.
    edges.back() = std::pow(10.0, b);
    return edges;
}

std::vector<std::pair<std::size_t, std::size_t>> bar_bin_ranges(std::size_t n, int rate, int bars) {
    const std::vector<double> edges = bar_edges(rate, bars);
    std::vector<std::pair<std::size_t, std::size_t>> ranges(static_cast<std::size_t>(std::max(bars, 0)));
    const double dn = static_cast<double>(n);
    const auto bin = [&](double edge) { return static_cast<std::size_t>(edge * dn / rate); };
    for (std::size_t i = 0; i < ranges.size(); ++i) ranges[i] = {bin(edges[i]), bin(edges[i + 1])};
    return ranges;
}

double bar_height(double value, double sensitivity) { return height_for(value, divisor(sensitivity)); }

double sensitivity_divisor(double sensitivity) { return divisor(sensitivity); }

std::vector<double> bar_heights_at(std::vector<double> values, double s) {
    for (double& v : values) v = height_for(v, s);
    return values;
}

std::optional<std::vector<double>> compute_bar_heights(const std::int16_t* samples, std::size_t n, int rate,
                                                       int bars, double sensitivity) {
    if (n == 0) return std::nullopt;
    check_arguments(n, rate, bars, sensitivity);
    std::optional<std::vector<double>> values = compute_bar_values(samples, n, rate, bars);
    // In place: the values become their heights.
    const double s = divisor(sensitivity);
    for (double& v : *values) v = height_for(v, s);
    return values;
}

std::optional<std::vector<double>> compute_bar_values(const std::int16_t* samples, std::size_t n, int rate,
                                                      int bars) {
    if (n == 0) return std::nullopt;
    check_arguments(n, rate, bars, 0.0);
    std::vector<double> values(static_cast<std::size_t>(bars), 0.0);
    if (bars == 0) return values;

    Cache& cache = thread_cache();
    Transform& fft = cache.transform(n);
    const std::vector<double>& w = cache.hann(n);
    double* x = fft.input();
    for (std::size_t k = 0; k < n; ++k) x[k] = samples[k] * w[k];
    fft.execute();

    // |X[j]| for the bins the bars use, in one pass that the compiler can vectorise.
    const fftw_complex* X = fft.output();
    const std::size_t bins = n / 2 + 1;
    const auto& ranges = cache.bin_ranges(n, rate, bars);
    std::size_t used = 0;
    for (const auto& [start, end] : ranges)
        if (start < end && end <= bins) used = std::max(used, end);
    std::vector<double>& m = cache.magnitudes;
    m.resize(used);
    for (std::size_t j = 0; j < used; ++j) m[j] = std::sqrt(X[j][0] * X[j][0] + X[j][1] * X[j][1]);

    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto [start, end] = ranges[i];
        if (start >= end || end > bins) continue;
        // Four running sums, so the additions do not wait on one another.
        double sums[4] = {0.0, 0.0, 0.0, 0.0};
        std::size_t j = start;
        for (; j + 4 <= end; j += 4)
            for (int k = 0; k < 4; ++k) sums[k] += m[j + k];
        for (; j < end; ++j) sums[0] += m[j];
        const double sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        // Dividing by a power of two is exact, so this is the mean of |X| / 512.
        values[i] = sum / MAGNITUDE_DIVISOR / static_cast<double>(end - start);
    }
    return values;
}

std::optional<std::vector<double>> compute_bar_heights(const std::vector<std::int16_t>& samples, int rate, int bars,
                                                       double sensitivity) {
    return compute_bar_heights(samples.data(), samples.size(), rate, bars, sensitivity);
}

}  // namespace lumistrip
