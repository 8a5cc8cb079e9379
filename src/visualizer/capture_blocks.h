#pragma once

// Turns the packets a capture stream delivers, in the device's own sample
// format, into the worker's blocks: 1024 frames of signed 16-bit interleaved
// samples each. Packets and blocks do not line up: one packet may end one
// block and start the next, and several packets may make one block. Plain
// C++, so the conversion is tested where Windows is not.

#include "visualizer/capture_backend.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace lumistrip {

// The layout of one frame of samples, little-endian, channels interleaved.
struct SampleFormat {
    enum class Kind { Integer, Float };
    Kind kind = Kind::Float;
    int bits = 32;        // bits each sample takes up
    int valid_bits = 32;  // of those, the ones that carry the sample (the high ones)
    int channels = 2;
    int rate = 48000;
};

// E.g. "32-bit float, 2 channels, 48000 Hz" or "24-bit PCM in 32 bits, 6 channels, 44100 Hz".
std::string describe(const SampleFormat& format);

// Throws CaptureError naming the format unless the assembler can convert it:
// 32-bit float, or integers of 16, 24 (packed) or 32 bits, any channel count.
void check_convertible(const SampleFormat& format);

// The numbers of a WAVEFORMATEX, and of its WAVEFORMATEXTENSIBLE extension
// when the tag says so, without the Windows headers.
struct WaveFormatFields {
    enum class SubFormat { None, Pcm, Float, Other };
    std::uint16_t format_tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samples_per_second = 0;
    std::uint16_t block_align = 0;
    std::uint16_t bits_per_sample = 0;
    std::uint16_t valid_bits_per_sample = 0;  // extensible only; 0 means all of them
    SubFormat sub_format = SubFormat::None;   // extensible only
};

inline constexpr std::uint16_t WAVE_TAG_PCM = 0x0001;
inline constexpr std::uint16_t WAVE_TAG_IEEE_FLOAT = 0x0003;
inline constexpr std::uint16_t WAVE_TAG_EXTENSIBLE = 0xFFFE;

// The sample format a wave format describes. Throws CaptureError naming it
// when it is not one check_convertible accepts, or when its frame size does
// not match its samples (the packets could not be walked).
SampleFormat sample_format_of(const WaveFormatFields& wave);

// What the analysis takes of a block of `channels` interleaved channels: a
// mono or stereo block as it is, and of more channels the first two of each
// frame. Every layout of more than two channels that Windows and PulseAudio
// use begins with the front pair (front left, front right). The analysis
// reads the interleaved values as one sequence, so a 5.1 block taken whole
// would squeeze the spectrum to a third of what stereo draws.
std::vector<std::int16_t> front_pair(std::vector<std::int16_t> block, int channels);

class BlockAssembler {
public:
    // Throws what check_convertible throws.
    explicit BlockAssembler(const SampleFormat& format);

    // Appends one packet of `frames` frames. A silent packet counts as zeros
    // whatever `data` holds (it may be null); otherwise `data` holds
    // frames x channels samples.
    void add_packet(const void* data, std::size_t frames, bool silent);

    bool block_ready() const { return !blocks_.empty(); }
    // The oldest whole block: FRAMES_PER_BLOCK x channels samples; empty when
    // there is none.
    std::vector<std::int16_t> take_block();
    // Frames converted but not yet in a whole block.
    std::size_t pending_frames() const;
    // Drops everything held, whole blocks too.
    void clear();

    const SampleFormat& format() const { return format_; }

private:
    void append_frames(const unsigned char* data, std::size_t frames);
    void append_silence(std::size_t frames);
    void complete_blocks();

    SampleFormat format_;
    std::size_t block_samples_;
    std::vector<std::int16_t> partial_;  // fewer than block_samples_ samples
    std::deque<std::vector<std::int16_t>> blocks_;
};

// Blocks of one stream format made into blocks of another, for a stream
// opened again on a device that mixes differently from the one the worker was
// told of. Each channel of the result takes the source's channel of the same
// number, counted round: both of a stereo pair from a mono source, the front
// pair of six. The rate changes by linear interpolation between neighbouring
// frames, which is plenty for bars. With the same format either side the
// samples pass as they are.
class FormatConverter {
public:
    // Throws CaptureError for a format without channels or rate.
    FormatConverter(const StreamFormat& from, const StreamFormat& to);

    // Appends samples of `from`: any number of whole frames.
    void add(const std::int16_t* samples, std::size_t frames);
    void add(const std::vector<std::int16_t>& samples);

    bool block_ready() const { return !blocks_.empty(); }
    // The oldest whole block of `to`: FRAMES_PER_BLOCK x its channels
    // samples; empty when there is none.
    std::vector<std::int16_t> take_block();

    const StreamFormat& from() const { return from_; }
    const StreamFormat& to() const { return to_; }

private:
    void push_sample(std::int16_t value);

    StreamFormat from_;
    StreamFormat to_;
    bool same_;
    std::int64_t made_ = 0;   // result frames made, since the count last began
    std::int64_t added_ = 0;  // source frames added before the next samples, likewise
    std::vector<std::int16_t> last_;     // the last source frame added
    std::vector<std::int16_t> partial_;  // fewer than a block's samples
    std::deque<std::vector<std::int16_t>> blocks_;
};

}  // namespace lumistrip
