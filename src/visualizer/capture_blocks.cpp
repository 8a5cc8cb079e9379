/*
 * Sound samples are converted here to signed 16-bit and cut into blocks of 1024 frames. A wave
 * format is first checked and reduced to a SampleFormat, by which BlockAssembler walks the bytes
 * of each packet; FormatConverter starts from 16-bit samples and changes their channels and rate.
 * Both collect values in partial_, move it to the queue blocks_ once it holds a whole block, and
 * hand blocks out oldest first. What doesn't fill a block stays for the next call, so samples must
 * be added in stream order. Neither class locks, so calls from several threads need ordering
 * outside.
 */
#include "visualizer/capture_blocks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace lumistrip {
namespace {

[[noreturn]] void refuse(const std::string& what) { throw CaptureError("Unsupported sample format: " + what); }

// The rate is a long long so that an unsigned 32-bit rate from a wave format prints unchanged,
// even one too large for int.
std::string channels_and_rate(int channels, long long rate) {
    return std::to_string(channels) + (channels == 1 ? " channel, " : " channels, ") + std::to_string(rate) + " Hz";
}

// Read byte by byte: packets are little-endian whatever the host, and a
// packet's samples need not be aligned for a wider load.
std::int16_t int16_at(const unsigned char* p) {
    int value = p[0] | (p[1] << 8);
    // Restores the sign: bytes 00 80 give 32768, which becomes -32768.
    if (value >= 0x8000) value -= 0x10000;
    return static_cast<std::int16_t>(value);
}

float float_at(const unsigned char* p) {
    // Each byte is widened to unsigned before its shift; as an int, a high byte of 0x80 or more
    // shifted by 24 would not fit.
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::int16_t from_float(float value) {
    // A NaN has no nearest sample; converting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    const double clamped = std::clamp(static_cast<double>(value), -1.0, 1.0);
    // Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767, and 0.5 gives
    // 16383.5, rounded away from zero to 16384. Louder values and infinities were clamped to the
    // ends first.
    return static_cast<std::int16_t>(std::lround(clamped * 32767.0));
}

}  // namespace

std::string describe(const SampleFormat& format) {
    const char* kind = format.kind == SampleFormat::Kind::Float ? "float" : "PCM";
    std::string text = format.valid_bits == format.bits
                           ? std::to_string(format.bits) + "-bit " + kind
                           : std::to_string(format.valid_bits) + "-bit " + kind + " in " + std::to_string(format.bits) + " bits";
    return text + ", " + channels_and_rate(format.channels, format.rate);
}

// The rate is not examined here; sample_format_of checks it itself.
void check_convertible(const SampleFormat& format) {
    bool ok = format.channels >= 1;
    if (format.kind == SampleFormat::Kind::Float)
        ok = ok && format.bits == 32 && format.valid_bits == 32;
    else
        ok = ok && (format.bits == 16 || format.bits == 24 || format.bits == 32) && format.valid_bits >= 1 &&
             format.valid_bits <= format.bits;
    if (!ok) refuse(describe(format));
}

SampleFormat sample_format_of(const WaveFormatFields& wave) {
    // Describes the raw fields, for refusals made before `format` is filled in.
    const auto details = [&] {
        return std::to_string(wave.bits_per_sample) + " bits, " + channels_and_rate(wave.channels, wave.samples_per_second);
    };
    SampleFormat format;
    if (wave.format_tag == WAVE_TAG_PCM || wave.format_tag == WAVE_TAG_IEEE_FLOAT) {
        format.kind = wave.format_tag == WAVE_TAG_PCM ? SampleFormat::Kind::Integer : SampleFormat::Kind::Float;
        format.valid_bits = wave.bits_per_sample;
    } else if (wave.format_tag == WAVE_TAG_EXTENSIBLE) {
        if (wave.sub_format != WaveFormatFields::SubFormat::Pcm && wave.sub_format != WaveFormatFields::SubFormat::Float)
            refuse("an extensible format that is neither PCM nor float (" + details() + ")");
        format.kind = wave.sub_format == WaveFormatFields::SubFormat::Pcm ? SampleFormat::Kind::Integer
                                                                          : SampleFormat::Kind::Float;
        format.valid_bits = wave.valid_bits_per_sample ? wave.valid_bits_per_sample : wave.bits_per_sample;
    } else {
        // Room for "0x", four hex digits and the terminator: a 16-bit tag needs 7 characters.
        char tag[8];
        std::snprintf(tag, sizeof tag, "0x%04X", static_cast<unsigned>(wave.format_tag));
        refuse(std::string("format tag ") + tag + " (" + details() + ")");
    }
    format.bits = wave.bits_per_sample;
    format.channels = wave.channels;
    // Tested while still unsigned, because a rate above INT_MAX would not survive the cast to int
    // below.
    if (wave.samples_per_second < 1 || wave.samples_per_second > static_cast<std::uint32_t>(INT_MAX))
        refuse(details());
    format.rate = static_cast<int>(wave.samples_per_second);
    check_convertible(format);
    // Frames padded beyond their samples would put every later sample off.
    if (wave.block_align != wave.channels * (wave.bits_per_sample / 8))
        refuse(describe(format) + " in frames of " + std::to_string(wave.block_align) + " bytes");
    return format;
}

std::vector<std::int16_t> front_pair(std::vector<std::int16_t> block, int channels) {
    if (channels <= 2) return block;
    const auto step = static_cast<std::size_t>(channels);
    const std::size_t frames = block.size() / step;
    // In place: frame i's pair moves to 2i, never past where it was read.
    for (std::size_t i = 0; i < frames; ++i) {
        block[2 * i] = block[i * step];
        block[2 * i + 1] = block[i * step + 1];
    }
    block.resize(2 * frames);
    return block;
}

BlockAssembler::BlockAssembler(const SampleFormat& format)
    : format_(format), block_samples_(static_cast<std::size_t>(FRAMES_PER_BLOCK)) {
    // Comes before the multiplication, so a channel count below 1 is never cast to an unsigned
    // size.
    check_convertible(format_);
    block_samples_ *= static_cast<std::size_t>(format_.channels);
    partial_.reserve(block_samples_);
}

void BlockAssembler::add_packet(const void* data, std::size_t frames, bool silent) {
    // Thrown before anything is appended, so the samples already held stay as they were. A null
    // pointer with zero frames passes.
    if (!silent && !data && frames > 0)
        throw CaptureError("A capture packet of " + std::to_string(frames) + " frames without data");
    const auto* bytes = silent ? nullptr : static_cast<const unsigned char*>(data);
    const std::size_t sample_bytes = static_cast<std::size_t>(format_.bits / 8);
    const bool is_float = format_.kind == SampleFormat::Kind::Float;
    const std::size_t samples = frames * static_cast<std::size_t>(format_.channels);
    for (std::size_t i = 0; i < samples; ++i) {
        std::int16_t value = 0;
        if (bytes) {
            const unsigned char* sample = bytes + i * sample_bytes;
            // Integers keep their top 16 bits: the last two bytes, little-endian.
            value = is_float ? from_float(float_at(sample)) : int16_at(sample + sample_bytes - 2);
        }
        partial_.push_back(value);
        if (partial_.size() == block_samples_) {
            blocks_.push_back(std::move(partial_));
            // A moved-from vector has no guaranteed content, so it is cleared before reuse; the
            // move also gave its memory away, hence the new reservation.
            partial_.clear();
            partial_.reserve(block_samples_);
        }
    }
}

std::vector<std::int16_t> BlockAssembler::take_block() {
    if (blocks_.empty()) return {};
    std::vector<std::int16_t> block = std::move(blocks_.front());
    blocks_.pop_front();
    return block;
}

// Packets add whole frames, so the division is exact: after one packet of 1500 frames, one block
// is queued and 476 frames are pending.
std::size_t BlockAssembler::pending_frames() const {
    return partial_.size() / static_cast<std::size_t>(format_.channels);
}

void BlockAssembler::clear() {
    partial_.clear();
    blocks_.clear();
}

FormatConverter::FormatConverter(const StreamFormat& from, const StreamFormat& to) : from_(from), to_(to) {
    // Later code divides by both channel counts and by the target rate, so zero must not get past
    // here.
    for (const StreamFormat* f : {&from_, &to_})
        if (f->channels < 1 || f->rate < 1)
            throw CaptureError("Unsupported stream format: " + channels_and_rate(f->channels, f->rate));
    same_ = from_.channels == to_.channels && from_.rate == to_.rate;
    partial_.reserve(static_cast<std::size_t>(FRAMES_PER_BLOCK) * static_cast<std::size_t>(to_.channels));
}

void FormatConverter::add(const std::vector<std::int16_t>& samples) {
    add(samples.data(), samples.size() / static_cast<std::size_t>(from_.channels));
}

void FormatConverter::add(const std::int16_t* samples, std::size_t frames) {
    // Besides saving work, this protects the end of the function, where frames - 1 would wrap
    // around for zero.
    if (frames == 0) return;
    const auto in_channels = static_cast<std::size_t>(from_.channels);
    const auto out_channels = static_cast<std::size_t>(to_.channels);
    if (same_) {
        for (std::size_t i = 0; i < frames * in_channels; ++i) push_sample(samples[i]);
        return;
    }
    // Only the channels differ: from mono, both stereo channels read source 0; from stereo, six
    // channels read 0, 1, 0, 1, 0, 1.
    if (from_.rate == to_.rate) {
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < out_channels; ++c) push_sample(samples[i * in_channels + c % in_channels]);
        return;
    }
    // Result frame k lies at k x from / to source frames, counted exactly so
    // that the pieces the samples come in make no difference. Frame -1 is the
    // last one of the samples added before.
    const auto at = [&](std::int64_t frame, std::size_t channel) -> double {
        return frame < 0 ? last_[channel] : samples[static_cast<std::size_t>(frame) * in_channels + channel];
    };
    const auto count = static_cast<std::int64_t>(frames);
    for (;;) {
        const std::int64_t position = made_ * from_.rate;
        // `frame` counts from the start of this call's samples. From 48000 to 44100 Hz, result
        // frame 1 is at position 48000, which gives source frame 1 and a fraction of 3900/44100,
        // about 0.088 of the way to frame 2.
        const std::int64_t frame = position / to_.rate - added_;
        // Interpolation needs the following frame too, so a result at or after the last frame
        // waits for the next call. There that last frame is -1, which is why `frame` never falls
        // below -1 and last_ is not read on the first call.
        if (frame >= count - 1) break;
        const double fraction = static_cast<double>(position % to_.rate) / to_.rate;
        for (std::size_t c = 0; c < out_channels; ++c) {
            const std::size_t source = c % in_channels;
            const double a = at(frame, source);
            const double b = at(frame + 1, source);
            push_sample(static_cast<std::int16_t>(std::lround(a + (b - a) * fraction)));
        }
        // Every `to` result frames span `from` source frames exactly: start
        // counting again, so the numbers stay small.
        if (++made_ == to_.rate) {
            made_ = 0;
            // Taking off the source frames just spanned leaves `frame` unchanged for the next
            // result. added_ may go negative until this call's count is added.
            added_ -= from_.rate;
        }
    }
    added_ += count;
    last_.assign(samples + (frames - 1) * in_channels, samples + frames * in_channels);
}

void FormatConverter::push_sample(std::int16_t value) {
    partial_.push_back(value);
    if (partial_.size() == static_cast<std::size_t>(FRAMES_PER_BLOCK) * static_cast<std::size_t>(to_.channels)) {
        blocks_.push_back(std::move(partial_));
        partial_.clear();
        partial_.reserve(static_cast<std::size_t>(FRAMES_PER_BLOCK) * static_cast<std::size_t>(to_.channels));
    }
}

std::vector<std::int16_t> FormatConverter::take_block() {
    if (blocks_.empty()) return {};
    std::vector<std::int16_t> block = std::move(blocks_.front());
    blocks_.pop_front();
    return block;
}

}  // namespace lumistrip
