// The packets of a capture stream turned into the worker's 16-bit blocks:
// every sample format's conversion at its edge values, silent packets, blocks
// assembled across packet boundaries for several packet sizes and channel
// counts, and the wave formats that are taken or refused. Then the blocks of
// a device that mixes differently made into the worker's format.

#include "visualizer/capture_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace lumistrip;

namespace {

using Bytes = std::vector<unsigned char>;

// The literal frame counts in the tables below, such as 1023, 1500 and 2048, are picked around a
// block of 1024 frames, so they have to move with this constant if it ever changes.
constexpr std::size_t BLOCK = FRAMES_PER_BLOCK;

// Little-endian encoders, whatever the host's order.
Bytes le(std::uint32_t value, int bytes) {
    // The lowest byte goes first, so le(0x123456, 3) gives 56 34 12. Bits above the requested
    // bytes are dropped, and `bytes` must not exceed 4, since shifting a 32-bit value by 32 or
    // more is undefined.
    Bytes out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return out;
}
Bytes le_float(float value) {
    // Copying the bits out as an integer lets le() fix the byte order. A pointer cast would break
    // the aliasing rules.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return le(bits, 4);
}

SampleFormat float32(int channels = 1) { return {SampleFormat::Kind::Float, 32, 32, channels, 48000}; }
// `bits` is the size of the container in the stream and `valid_bits` the part of it that carries
// the sample: pcm(32, 24) is 24-bit audio in four-byte slots.
SampleFormat pcm(int bits, int valid_bits, int channels = 1) {
    return {SampleFormat::Kind::Integer, bits, valid_bits, channels, 48000};
}

// --- one sample's conversion ------------------------------------------------

struct SampleCase {
    const char* what;
    SampleFormat format;
    // One sample exactly as it lies in the packet, lowest byte first. Its length has to match the
    // container size in `format`, because the test repeats it back to back.
    Bytes sample;
    std::int16_t expected;
};

// GoogleTest finds this overload through the argument's namespace and uses it to name the case in
// its output. Without it the struct would be printed as raw bytes.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << describe(c.format) << ": " << c.what; }

class SampleConversion : public ::testing::TestWithParam<SampleCase> {};

// The sample fills a whole mono block, so a wrong stride or offset shows too.
TEST_P(SampleConversion, EveryFrameOfTheBlock) {
    const SampleCase& c = GetParam();
    Bytes packet;
    for (std::size_t i = 0; i < BLOCK; ++i) packet.insert(packet.end(), c.sample.begin(), c.sample.end());
    BlockAssembler assembler(c.format);
    assembler.add_packet(packet.data(), BLOCK, false);
    // An assertion rather than an expectation: without a finished block take_block() returns an
    // empty vector, and the comparison below would only add a confusing second failure.
    ASSERT_TRUE(assembler.block_ready()) << c.what;
    EXPECT_EQ(assembler.take_block(), std::vector<std::int16_t>(BLOCK, c.expected)) << c.what;
}

const float INF = std::numeric_limits<float>::infinity();

// Floats scale by 32767 on both sides, so -1.0 gives -32767 and the -32768 that PCM can reach does
// not appear here. The result is rounded, not cut: 0.5 becomes 16383.5 and then 16384, while 1e-5
// becomes about 0.33 and then 0. NaN needs a case of its own because it compares false with both
// limits, so a plain clamp does not settle it.
INSTANTIATE_TEST_SUITE_P(
    Float, SampleConversion,
    ::testing::Values(SampleCase{"zero", float32(), le_float(0.0f), 0},
                      SampleCase{"negative zero", float32(), le_float(-0.0f), 0},
                      SampleCase{"full scale", float32(), le_float(1.0f), 32767},
                      SampleCase{"negative full scale", float32(), le_float(-1.0f), -32767},
                      SampleCase{"just below full scale", float32(), le_float(std::nextafter(1.0f, 0.0f)), 32767},
                      SampleCase{"over full scale clamps", float32(), le_float(1.5f), 32767},
                      SampleCase{"far under clamps", float32(), le_float(-7.0f), -32767},
                      SampleCase{"infinity clamps", float32(), le_float(INF), 32767},
                      SampleCase{"minus infinity clamps", float32(), le_float(-INF), -32767},
                      SampleCase{"NaN is silence", float32(), le_float(std::nanf("")), 0},
                      SampleCase{"half rounds away from zero", float32(), le_float(0.5f), 16384},
                      SampleCase{"minus half rounds away from zero", float32(), le_float(-0.5f), -16384},
                      SampleCase{"quarter rounds up", float32(), le_float(0.25f), 8192},  // 8191.75
                      SampleCase{"rounds down below .5", float32(), le_float(100.4f / 32767), 100},
                      SampleCase{"rounds up above .5", float32(), le_float(100.6f / 32767), 101},
                      SampleCase{"negative rounds to nearest", float32(), le_float(-100.6f / 32767), -101},
                      SampleCase{"too small for one step", float32(), le_float(1e-5f), 0}));

// 16-bit samples pass through unchanged, including -32768. The 0x1234 case lies in the packet as
// 34 12, so reading it in the wrong order would give 0x3412 instead.
INSTANTIATE_TEST_SUITE_P(
    Pcm16, SampleConversion,
    ::testing::Values(SampleCase{"zero", pcm(16, 16), le(0x0000, 2), 0},
                      SampleCase{"largest", pcm(16, 16), le(0x7FFF, 2), 32767},
                      SampleCase{"smallest", pcm(16, 16), le(0x8000, 2), -32768},
                      SampleCase{"minus one", pcm(16, 16), le(0xFFFF, 2), -1},
                      SampleCase{"byte order", pcm(16, 16), le(0x1234, 2), 0x1234}));

// The top 16 of the 24 bits are kept, with the sign carried along. This is a shift and not a
// rounded division: 255 gives 0, 256 gives 1, -256 gives -1, and -257 gives -2 where a division
// would have stopped at -1. Read without sign extension, 0xFFFFFF would be a large positive number
// instead of -1.
INSTANTIATE_TEST_SUITE_P(
    Pcm24, SampleConversion,
    ::testing::Values(SampleCase{"zero", pcm(24, 24), le(0x000000, 3), 0},
                      SampleCase{"largest", pcm(24, 24), le(0x7FFFFF, 3), 32767},
                      SampleCase{"smallest", pcm(24, 24), le(0x800000, 3), -32768},
                      SampleCase{"minus one stays below zero", pcm(24, 24), le(0xFFFFFF, 3), -1},
                      SampleCase{"low byte dropped", pcm(24, 24), le(0x0000FF, 3), 0},
                      SampleCase{"one step", pcm(24, 24), le(0x000100, 3), 1},
                      SampleCase{"byte order", pcm(24, 24), le(0x123456, 3), 0x1234},
                      SampleCase{"minus 256", pcm(24, 24), le(0xFFFF00, 3), -1},
                      SampleCase{"minus 257 shifts toward minus infinity", pcm(24, 24), le(0xFFFEFF, 3), -2}));

// The same rule as for 24 bits, now with the low 16 bits dropped: 65536 gives 1 and -65537 gives
// -2. With 24 valid bits the sample sits in the upper three bytes and the padding is the lowest
// one, so 0x12345600 still comes out as 0x1234 and the valid bit count does not alter the shift.
INSTANTIATE_TEST_SUITE_P(
    Pcm32, SampleConversion,
    ::testing::Values(SampleCase{"zero", pcm(32, 32), le(0x00000000, 4), 0},
                      SampleCase{"largest", pcm(32, 32), le(0x7FFFFFFF, 4), 32767},
                      SampleCase{"smallest", pcm(32, 32), le(0x80000000, 4), -32768},
                      SampleCase{"minus one stays below zero", pcm(32, 32), le(0xFFFFFFFF, 4), -1},
                      SampleCase{"low half dropped", pcm(32, 32), le(0x0000FFFF, 4), 0},
                      SampleCase{"one step", pcm(32, 32), le(0x00010000, 4), 1},
                      SampleCase{"byte order", pcm(32, 32), le(0x12345678, 4), 0x1234},
                      SampleCase{"minus 65537 shifts toward minus infinity", pcm(32, 32), le(0xFFFEFFFF, 4), -2},
                      SampleCase{"24 valid bits: largest", pcm(32, 24), le(0x7FFFFF00, 4), 32767},
                      SampleCase{"24 valid bits: smallest", pcm(32, 24), le(0x80000000, 4), -32768},
                      SampleCase{"24 valid bits: byte order", pcm(32, 24), le(0x12345600, 4), 0x1234},
                      SampleCase{"24 valid bits: minus one step", pcm(32, 24), le(0xFFFFFF00, 4), -1}));

// --- blocks across packets ---------------------------------------------------

// The value every sample should come out as: its place in the stream, so a
// lost, repeated or reordered sample shows. Silent packets come out as zeros.
std::int16_t sample_value(std::size_t position) { return static_cast<std::int16_t>(position % 60001 - 30000); }

// `value` in `format`, chosen to convert back to exactly `value`; the bits
// below the top 16 are filled so that dropping them is tested too.
Bytes encode(const SampleFormat& format, std::int16_t value) {
    // Widening to a signed 32-bit value first carries the sign into the upper bits. The shifts
    // below then work on an unsigned value, where moving bits out at the top is well defined.
    const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    // Dividing by the same 32767 the conversion multiplies by leaves only a tiny float error,
    // which the rounding removes.
    if (format.kind == SampleFormat::Kind::Float) return le_float(static_cast<float>(value) / 32767.0f);
    if (format.bits == 16) return le(v, 2);
    // For -30000, which is 0x8AD0 in 16 bits, the three bytes hold 0x8AD0A5. The sign bits above
    // them are cut off by le(), and dropping the A5 restores the value.
    if (format.bits == 24) return le(v << 8 | 0xA5, 3);
    // Serves both 32-bit containers. With 24 valid bits the A5 lands in the padding byte, so the
    // test also shows that filled padding does no harm.
    return le(v << 16 | 0xC3A5, 4);
}

struct Packet {
    std::size_t frames;
    // When set, the packet's bytes are to be ignored and zeros produced in their place. The frames
    // still count towards the current block.
    bool silent = false;
};

struct AssemblyCase {
    // Becomes part of the generated test name, so it may hold only letters, digits and
    // underscores, and must differ from the other names in the table.
    const char* name;
    std::vector<Packet> packets;
};

std::vector<Packet> repeated(std::size_t frames, int times, bool silent = false) {
    return std::vector<Packet>(static_cast<std::size_t>(times), Packet{frames, silent});
}

struct FormatCase {
    const char* name;
    // A function rather than a ready format, so that each sample layout can be combined with each
    // channel count. The lambdas in the table capture nothing and therefore convert to this plain
    // pointer.
    SampleFormat (*make)(int channels);
};

const FormatCase FORMATS[] = {
    {"float32", [](int ch) { return float32(ch); }},
    {"pcm16", [](int ch) { return pcm(16, 16, ch); }},
    {"pcm24", [](int ch) { return pcm(24, 24, ch); }},
    {"pcm24in32", [](int ch) { return pcm(32, 24, ch); }},
};

// The tuple's order has to match the generators passed to Combine and the structured binding in
// the test: format, channel count, packet sequence.
class BlockAssembly : public ::testing::TestWithParam<std::tuple<FormatCase, int, AssemblyCase>> {};

TEST_P(BlockAssembly, WholeBlocksInOrder) {
    const auto& [format_case, channels, c] = GetParam();
    const SampleFormat format = format_case.make(channels);
    const auto ch = static_cast<std::size_t>(channels);
    BlockAssembler assembler(format);

    // It also serves as the stream position: its size, in samples and not frames, picks the next
    // value. In six channels, frame 0 holds -30000 to -29995, so swapped channels show as well as
    // swapped frames.
    std::vector<std::int16_t> expected;  // every sample fed, as it should come out
    std::vector<std::int16_t> got;       // every block taken, one after the other
    std::size_t blocks = 0;
    for (const Packet& packet : c.packets) {
        Bytes bytes;
        for (std::size_t i = 0; i < packet.frames * ch; ++i) {
            // Silent samples use up a position too, so what follows a silent packet shows whether
            // the silence had the right length. The longest sequence, 6000 frames of six channels,
            // takes 36000 positions, below the 60001 after which values would repeat.
            const std::int16_t value = sample_value(expected.size());
            // Silent packets carry data that must not come through.
            const Bytes sample = encode(format, packet.silent ? static_cast<std::int16_t>(12345) : value);
            bytes.insert(bytes.end(), sample.begin(), sample.end());
            expected.push_back(packet.silent ? 0 : value);
        }
        // For an empty packet data() may be null, which add_packet has to accept when there are no
        // frames to read.
        assembler.add_packet(bytes.data(), packet.frames, packet.silent);
        // A block as soon as its last frame arrives, and not before.
        const std::size_t frames_so_far = expected.size() / ch;
        // A loop, because one packet can finish several blocks: 2048 frames yield two at once.
        while (assembler.block_ready()) {
            const std::vector<std::int16_t> block = assembler.take_block();
            ASSERT_EQ(block.size(), BLOCK * ch);
            got.insert(got.end(), block.begin(), block.end());
            ++blocks;
        }
        // Checked after each packet, not just at the end, so a block handed out late is caught
        // where it happens. With packets of 441, the third brings the total to 1323 frames: one
        // block taken and 299 frames pending.
        ASSERT_EQ(blocks, frames_so_far / BLOCK) << "after " << frames_so_far << " frames";
        EXPECT_EQ(assembler.pending_frames(), frames_so_far % BLOCK);
    }
    // Cuts the expectation down to what could be taken so far. For the single packet of 1023
    // frames no block is finished, so both sides are empty.
    expected.resize(blocks * BLOCK * ch);  // the tail is still pending
    EXPECT_EQ(got, expected);
}

// Each packet sequence runs in each format with one, two and six channels. The sizes lie on, just
// under and just over a block boundary, or do not divide 1024, so that blocks end at changing
// places inside packets. The silent cases place zeros in the middle, at the start and at the end
// of a block.
INSTANTIATE_TEST_SUITE_P(
    Table, BlockAssembly,
    ::testing::Combine(
        ::testing::ValuesIn(FORMATS), ::testing::Values(1, 2, 6),
        ::testing::Values(AssemblyCase{"one_block_exactly", {{1024}}},
                          AssemblyCase{"one_short_of_a_block", {{1023}}},
                          AssemblyCase{"one_short_then_one", {{1023}, {1}}},
                          AssemblyCase{"single_frames", repeated(1, 2100)},
                          AssemblyCase{"packets_of_441", repeated(441, 10)},
                          AssemblyCase{"packets_of_480", repeated(480, 9)},
                          AssemblyCase{"packets_of_1024", repeated(1024, 3)},
                          AssemblyCase{"packets_of_1500", repeated(1500, 4)},
                          AssemblyCase{"one_packet_of_two_blocks", {{2048}}},
                          AssemblyCase{"one_packet_of_two_and_a_bit", {{2049}, {1023}}},
                          AssemblyCase{"empty_packets_between", {{0}, {700}, {0}, {700}, {0}}},
                          AssemblyCase{"mixed_sizes", {{1}, {441}, {1024}, {1500}, {2048}, {7}}},
                          AssemblyCase{"silent_packets_between",
                                       {{300}, {500, true}, {441}, {1024, true}, {1500}, {2048, true}, {1}}},
                          AssemblyCase{"silence_ending_a_block", {{1000}, {24, true}, {1024}}})),
    [](const auto& info) {
        // Builds names such as pcm24_2ch_single_frames in place of running numbers, so that a
        // single combination can be picked with a test filter.
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) + "ch_" +
               std::get<2>(info.param).name;
    });

TEST(BlockAssembler, SilentPacketsNeedNoData) {
    BlockAssembler assembler(pcm(16, 16, 2));
    // A silent packet may come with a null pointer, since its data is not looked at. The 1000
    // frames must still be counted, which shows when only 24 more finish the block.
    assembler.add_packet(nullptr, 1000, true);
    EXPECT_FALSE(assembler.block_ready());
    const Bytes tail = [] {
        Bytes b;
        for (int i = 0; i < 48; ++i) b.insert(b.end(), {0x34, 0x12});  // 24 frames of 0x1234
        return b;
    }();
    assembler.add_packet(tail.data(), 24, false);
    ASSERT_TRUE(assembler.block_ready());
    // 1000 silent stereo frames are 2000 zeros. The resize then fills the remaining 48 samples
    // with the value of the sounding packet.
    std::vector<std::int16_t> expected(2000, 0);
    expected.resize(2048, 0x1234);
    EXPECT_EQ(assembler.take_block(), expected);
}

TEST(BlockAssembler, DataMissingFromASoundingPacketIsAFailure) {
    BlockAssembler assembler(float32(2));
    // Null data is an error only when there are sounding frames to read. The count of 0 at the end
    // also shows that the refused packet left no frames behind.
    EXPECT_THROW(assembler.add_packet(nullptr, 10, false), CaptureError);
    assembler.add_packet(nullptr, 0, false);  // nothing to read, nothing wrong
    EXPECT_EQ(assembler.pending_frames(), 0u);
}

TEST(BlockAssembler, TakingWithoutABlockGivesNothing) {
    BlockAssembler assembler(pcm(16, 16, 1));
    EXPECT_TRUE(assembler.take_block().empty());
    // The two whole blocks queue up and are taken one at a time. The 5 frames left over are not
    // handed out as a short block: the third take is empty and they remain pending.
    assembler.add_packet(nullptr, 2 * BLOCK + 5, true);
    EXPECT_EQ(assembler.take_block().size(), BLOCK);
    EXPECT_EQ(assembler.take_block().size(), BLOCK);
    EXPECT_TRUE(assembler.take_block().empty());
    EXPECT_EQ(assembler.pending_frames(), 5u);
}

TEST(BlockAssembler, ClearDropsBlocksAndPartOfOne) {
    BlockAssembler assembler(pcm(16, 16, 2));
    // Leaves one finished block and 100 frames of the next, so clear() has both kinds of state to
    // drop.
    assembler.add_packet(nullptr, BLOCK + 100, true);
    assembler.clear();
    EXPECT_FALSE(assembler.block_ready());
    EXPECT_EQ(assembler.pending_frames(), 0u);
    // One stereo frame, 1 on the left and 2 on the right. Had any of the silent frames survived
    // clear(), the next block would begin with 0, and a stray single sample would shift the
    // channels.
    const Bytes frame = {0x01, 0x00, 0x02, 0x00};
    Bytes packet;
    for (std::size_t i = 0; i < BLOCK; ++i) packet.insert(packet.end(), frame.begin(), frame.end());
    assembler.add_packet(packet.data(), BLOCK, false);
    const std::vector<std::int16_t> block = assembler.take_block();
    ASSERT_EQ(block.size(), 2 * BLOCK);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 2);
    EXPECT_EQ(block.back(), 2);
}

// --- formats taken and refused -----------------------------------------------

struct ConvertibleCase {
    SampleFormat format;
    // The full text of the exception, compared word for word, so a change to the wording of
    // describe() or of the error has to be made here too.
    std::string refusal;  // "" when convertible
};

void PrintTo(const ConvertibleCase& c, std::ostream* os) { *os << describe(c.format); }

class Convertible : public ::testing::TestWithParam<ConvertibleCase> {};

TEST_P(Convertible, TakesOrRefusesNamingTheFormat) {
    const ConvertibleCase& c = GetParam();
    if (c.refusal.empty()) {
        EXPECT_NO_THROW(check_convertible(c.format)) << describe(c.format);
        EXPECT_NO_THROW(BlockAssembler{c.format}) << describe(c.format);
        return;
    }
    try {
        check_convertible(c.format);
        // Reached only if no exception came. Without this line a format that was wrongly accepted
        // would pass this part of the test.
        ADD_FAILURE() << "taken: " << describe(c.format);
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.what(), c.refusal);
    }
    // The constructor has to refuse whatever check_convertible refuses, so that no assembler can
    // exist for a format it cannot read.
    EXPECT_THROW(BlockAssembler{c.format}, CaptureError);
}

// Fewer valid bits than the container holds are fine for PCM, as in 20 of 24 or 12 of 16, but 0 or
// more than the container are refused. Float is taken only as 32 of 32 bits. The message adds "in
// N bits" only where the two numbers differ.
INSTANTIATE_TEST_SUITE_P(
    Table, Convertible,
    ::testing::Values(
        ConvertibleCase{float32(2), ""}, ConvertibleCase{float32(8), ""}, ConvertibleCase{pcm(16, 16, 1), ""},
        ConvertibleCase{pcm(24, 24, 2), ""}, ConvertibleCase{pcm(24, 20, 2), ""}, ConvertibleCase{pcm(32, 32, 2), ""},
        ConvertibleCase{pcm(32, 24, 6), ""}, ConvertibleCase{pcm(16, 12, 2), ""},
        ConvertibleCase{{SampleFormat::Kind::Float, 64, 64, 2, 48000},
                        "Unsupported sample format: 64-bit float, 2 channels, 48000 Hz"},
        ConvertibleCase{{SampleFormat::Kind::Float, 32, 24, 2, 48000},
                        "Unsupported sample format: 24-bit float in 32 bits, 2 channels, 48000 Hz"},
        ConvertibleCase{pcm(8, 8, 1), "Unsupported sample format: 8-bit PCM, 1 channel, 48000 Hz"},
        ConvertibleCase{pcm(20, 20, 2), "Unsupported sample format: 20-bit PCM, 2 channels, 48000 Hz"},
        ConvertibleCase{pcm(32, 33, 2), "Unsupported sample format: 33-bit PCM in 32 bits, 2 channels, 48000 Hz"},
        ConvertibleCase{pcm(16, 0, 2), "Unsupported sample format: 0-bit PCM in 16 bits, 2 channels, 48000 Hz"},
        ConvertibleCase{pcm(16, 16, 0), "Unsupported sample format: 16-bit PCM, 0 channels, 48000 Hz"},
        ConvertibleCase{float32(-1), "Unsupported sample format: 32-bit float, -1 channels, 48000 Hz"}));

struct WaveCase {
    const char* what;
    // The braces in the table read tag, channels, rate, bytes per frame, container bits, valid
    // bits, subformat. Bytes per frame should be channels times container bytes: 5.1 sound in
    // 32-bit slots needs 6 * 4 = 24.
    WaveFormatFields wave;
    SampleFormat expected;  // when refusal is ""
    std::string refusal;
};

using Sub = WaveFormatFields::SubFormat;

void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.what; }

class WaveFormat : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveFormat, MapsOrRefuses) {
    const WaveCase& c = GetParam();
    try {
        const SampleFormat got = sample_format_of(c.wave);
        // Fails if a format that should be refused was accepted. The opposite mistake is caught in
        // the handler, where the message is compared with an empty refusal, so neither direction
        // needs a separate branch.
        EXPECT_EQ(c.refusal, "") << c.what << ": taken as " << describe(got);
        EXPECT_EQ(got.kind, c.expected.kind) << c.what;
        EXPECT_EQ(got.bits, c.expected.bits) << c.what;
        EXPECT_EQ(got.valid_bits, c.expected.valid_bits) << c.what;
        EXPECT_EQ(got.channels, c.expected.channels) << c.what;
        EXPECT_EQ(got.rate, c.expected.rate) << c.what;
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.what(), c.refusal) << c.what;
    }
}

constexpr auto INT = SampleFormat::Kind::Integer;
constexpr auto FLOAT = SampleFormat::Kind::Float;

// A plain tag decides by itself, even if the extensible fields disagree. An extensible format is
// decided by its subformat, and 0 valid bits there means the whole container. The refused rows
// mostly break one rule at a time: the 64-bit float has a correct frame size of 16 bytes, so only
// its width is at fault, while padded frames have 6 bytes where 2 channels of 16 bits need 4. The
// rate 0x80000000 is one more than a 32-bit int can hold.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveFormat,
    ::testing::Values(
        WaveCase{"plain PCM", {WAVE_TAG_PCM, 2, 44100, 4, 16, 0, Sub::None}, {INT, 16, 16, 2, 44100}, ""},
        WaveCase{"plain float", {WAVE_TAG_IEEE_FLOAT, 2, 48000, 8, 32, 0, Sub::None}, {FLOAT, 32, 32, 2, 48000}, ""},
        WaveCase{"plain PCM ignores the extensible fields", {WAVE_TAG_PCM, 1, 8000, 3, 24, 16, Sub::Float},
                 {INT, 24, 24, 1, 8000}, ""},
        WaveCase{"the usual mix format", {WAVE_TAG_EXTENSIBLE, 2, 48000, 8, 32, 32, Sub::Float},
                 {FLOAT, 32, 32, 2, 48000}, ""},
        WaveCase{"extensible 24 in 32, 5.1", {WAVE_TAG_EXTENSIBLE, 6, 48000, 24, 32, 24, Sub::Pcm},
                 {INT, 32, 24, 6, 48000}, ""},
        WaveCase{"extensible without valid bits", {WAVE_TAG_EXTENSIBLE, 2, 96000, 6, 24, 0, Sub::Pcm},
                 {INT, 24, 24, 2, 96000}, ""},
        WaveCase{"extensible 16-bit 7.1", {WAVE_TAG_EXTENSIBLE, 8, 44100, 16, 16, 16, Sub::Pcm},
                 {INT, 16, 16, 8, 44100}, ""},
        WaveCase{"extensible of another kind", {WAVE_TAG_EXTENSIBLE, 2, 48000, 8, 32, 32, Sub::Other}, {},
                 "Unsupported sample format: an extensible format that is neither PCM nor float "
                 "(32 bits, 2 channels, 48000 Hz)"},
        WaveCase{"extensible without a subformat", {WAVE_TAG_EXTENSIBLE, 2, 48000, 4, 16, 16, Sub::None}, {},
                 "Unsupported sample format: an extensible format that is neither PCM nor float "
                 "(16 bits, 2 channels, 48000 Hz)"},
        WaveCase{"another tag", {0x0092, 2, 48000, 4, 16, 0, Sub::None}, {},
                 "Unsupported sample format: format tag 0x0092 (16 bits, 2 channels, 48000 Hz)"},
        WaveCase{"double floats", {WAVE_TAG_IEEE_FLOAT, 2, 48000, 16, 64, 0, Sub::None}, {},
                 "Unsupported sample format: 64-bit float, 2 channels, 48000 Hz"},
        WaveCase{"extensible valid bits above the container", {WAVE_TAG_EXTENSIBLE, 2, 48000, 6, 24, 32, Sub::Pcm}, {},
                 "Unsupported sample format: 32-bit PCM in 24 bits, 2 channels, 48000 Hz"},
        WaveCase{"padded frames", {WAVE_TAG_PCM, 2, 48000, 6, 16, 0, Sub::None}, {},
                 "Unsupported sample format: 16-bit PCM, 2 channels, 48000 Hz in frames of 6 bytes"},
        WaveCase{"frames too short", {WAVE_TAG_EXTENSIBLE, 2, 48000, 6, 32, 24, Sub::Pcm}, {},
                 "Unsupported sample format: 24-bit PCM in 32 bits, 2 channels, 48000 Hz in frames of 6 bytes"},
        WaveCase{"no channels", {WAVE_TAG_IEEE_FLOAT, 0, 48000, 0, 32, 0, Sub::None}, {},
                 "Unsupported sample format: 32-bit float, 0 channels, 48000 Hz"},
        WaveCase{"no rate", {WAVE_TAG_PCM, 2, 0, 4, 16, 0, Sub::None}, {},
                 "Unsupported sample format: 16 bits, 2 channels, 0 Hz"},
        WaveCase{"a rate beyond int", {WAVE_TAG_PCM, 2, 0x80000000u, 4, 16, 0, Sub::None}, {},
                 "Unsupported sample format: 16 bits, 2 channels, 2147483648 Hz"}));

// --- blocks of one stream format made into another's -------------------------

constexpr double PI = 3.14159265358979323846;

// `frames` frames of a sine of hz at `rate`, the same in every channel, from
// frame `first` on.
std::vector<std::int16_t> sine(double hz, int rate, int channels, std::size_t frames, std::size_t first = 0,
                               double amplitude = 8000.0) {
    // Computed from the frame number and not from a running phase, so no error builds up over long
    // signals. The default amplitude of 8000 stays well inside 16 bits and is what the tolerance
    // in KeepsTheTone refers to.
    std::vector<std::int16_t> out;
    for (std::size_t i = first; i < first + frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * PI * hz * i / rate))));
    return out;
}

// Empties the converter of finished blocks. Frames of an unfinished block stay inside it, so the
// result is a whole number of blocks and can be shorter than the input would suggest.
std::vector<std::int16_t> all_blocks(FormatConverter& converter) {
    std::vector<std::int16_t> out;
    while (converter.block_ready()) {
        const auto block = converter.take_block();
        EXPECT_EQ(block.size(), BLOCK * static_cast<std::size_t>(converter.to().channels));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST(FormatConverter, TheSameFormatPassesAsItIs) {
    FormatConverter converter({48000, 2}, {48000, 2});
    const auto samples = sine(1000, 48000, 2, 3 * BLOCK + 100);
    // In pieces that do not line up with blocks.
    converter.add(samples.data(), 700);
    // The pointer counts samples while the length counts frames, hence the factor of 2 for stereo
    // in the offset only.
    converter.add(samples.data() + 2 * 700, 3 * BLOCK + 100 - 700);
    const auto out = all_blocks(converter);
    // The 100 frames beyond the third block are held back, so the comparison covers just the start
    // of the input, and the final take_block() finds nothing.
    ASSERT_EQ(out.size(), 3 * BLOCK * 2);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), samples.begin()));
    EXPECT_TRUE(converter.take_block().empty());
}

struct ChannelCase {
    const char* what;
    int from;
    int to;
    // Has one entry per result channel, so its length must equal `to`. The rows follow the result
    // channel modulo the source count: channel 4 of a 5.1 result made from stereo takes source 4 %
    // 2 = 0.
    std::vector<int> source;  // the source channel of each result channel
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.what; }

class ChannelMapping : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelMapping, AtTheSameRate) {
    const ChannelCase& c = GetParam();
    // Each source channel carries its own number, times the frame's.
    std::vector<std::int16_t> samples;
    // The first channel carries 10 to 16, the second 20 to 26, and so on. These ranges do not
    // overlap, so a value reveals its source channel, and its last digit the place of the frame in
    // a cycle of seven.
    for (std::size_t i = 0; i < BLOCK; ++i)
        for (int ch = 0; ch < c.from; ++ch) samples.push_back(static_cast<std::int16_t>((ch + 1) * 10 + (i % 7)));
    // Equal rates on both sides keep interpolation out of it, so exactly one block goes in and one
    // comes out, and the values can be compared exactly.
    FormatConverter converter({44100, c.from}, {44100, c.to});
    converter.add(samples);
    ASSERT_TRUE(converter.block_ready()) << c.what;
    const auto block = converter.take_block();
    ASSERT_EQ(block.size(), BLOCK * static_cast<std::size_t>(c.to)) << c.what;
    for (std::size_t i = 0; i < BLOCK; ++i)
        for (int ch = 0; ch < c.to; ++ch)
            ASSERT_EQ(block[i * c.to + ch], (c.source[ch] + 1) * 10 + static_cast<int>(i % 7))
                << c.what << ": frame " << i << ", channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChannelMapping,
    ::testing::Values(ChannelCase{"mono to stereo: both from the one", 1, 2, {0, 0}},
                      ChannelCase{"5.1 to stereo: the front pair", 6, 2, {0, 1}},
                      ChannelCase{"stereo to 5.1: the pair again and again", 2, 6, {0, 1, 0, 1, 0, 1}},
                      ChannelCase{"stereo to mono: the left", 2, 1, {0}},
                      ChannelCase{"same count", 2, 2, {0, 1}}));

// Whatever pieces the samples come in, the result is the same: the position
// between frames carries over from one piece to the next.
TEST(FormatConverter, PiecesMakeNoDifference) {
    const auto samples = sine(1000, 44100, 2, 5 * BLOCK);
    FormatConverter whole({44100, 2}, {48000, 2});
    whole.add(samples);
    FormatConverter pieces({44100, 2}, {48000, 2});
    std::size_t done = 0;
    // Single frames, odd sizes and a full 1024 make the cuts fall at different positions between
    // two output frames. They add up to 2488 frames, and the remaining 2632 follow in one piece.
    for (std::size_t piece : {1, 2, 441, 1000, 3, 1024, 17}) {
        pieces.add(samples.data() + 2 * done, piece);
        done += piece;
    }
    pieces.add(samples.data() + 2 * done, 5 * BLOCK - done);
    const auto a = all_blocks(whole);
    const auto b = all_blocks(pieces);
    // Evaluated from left to right in whole numbers: 5120 * 48000 / 44100 gives 5572 frames, which
    // is 5 whole blocks or 5120 frames, and so 10240 stereo samples.
    EXPECT_EQ(a.size(), 5 * BLOCK * 48000 / 44100 / BLOCK * BLOCK * 2);
    EXPECT_EQ(a, b);
}

struct RateCase {
    const char* what;
    int from_rate;
    int from_channels;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.what; }

class RateChange : public ::testing::TestWithParam<RateCase> {};

// A 1 kHz tone at the device's rate comes out as a 1 kHz tone at the
// worker's: within 2.5 % of its amplitude of the tone made at that rate (the
// most that straight lines between 16 kHz samples miss it by is 1.9 %), and
// as many frames as the time they take.
TEST_P(RateChange, KeepsTheTone) {
    const RateCase& c = GetParam();
    const std::size_t frames = 8 * BLOCK;
    FormatConverter converter({c.from_rate, c.from_channels}, {48000, 2});
    converter.add(sine(1000, c.from_rate, c.from_channels, frames));
    const auto out = all_blocks(converter);
    // An output frame can be made only while its position lies at or before the last input frame,
    // hence frames - 1, plus 1 for the frame at position 0. From 16 kHz this gives 8191 * 3 + 1 =
    // 24574 frames, just short of the 24576 in 24 blocks, so 23 blocks are expected.
    const auto made = static_cast<std::size_t>((frames - 1) * 48000.0 / c.from_rate) + 1;
    EXPECT_EQ(out.size() / 2, made / BLOCK * BLOCK) << c.what;
    const auto expected = sine(1000, 48000, 2, out.size() / 2);
    double worst = 0;
    for (std::size_t i = 0; i < out.size(); ++i) worst = std::max(worst, std::abs(double(out[i]) - expected[i]));
    // 200 is the 2.5 % of the 8000 amplitude. Comparing sample by sample also catches a shift in
    // time or a slow drift in pitch, not just a wrong level.
    EXPECT_LT(worst, 200.0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RateChange,
    ::testing::Values(RateCase{"44.1 kHz stereo", 44100, 2}, RateCase{"a 16 kHz mono headset", 16000, 1},
                      RateCase{"96 kHz 5.1", 96000, 6}, RateCase{"192 kHz stereo", 192000, 2}));

// At a ratio of exactly 2, each output position falls on an input frame, so nothing is
// interpolated and the values must match exactly. Output frame 3, for example, is input frame 6.
TEST(FormatConverter, HalfTheRateTakesEveryOtherFrame) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 4 * static_cast<int>(BLOCK); ++i) samples.push_back(static_cast<std::int16_t>(i % 1000));
    FormatConverter converter({96000, 1}, {48000, 1});
    converter.add(samples);
    const auto out = all_blocks(converter);
    ASSERT_EQ(out.size(), 2 * BLOCK);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], samples[2 * i]) << i;
}

// The braces hold rate, then channels. One case breaks the source and the other the target, as
// both sides have to be usable.
TEST(FormatConverter, RefusesAFormatWithoutChannelsOrRate) {
    EXPECT_THROW(FormatConverter({48000, 0}, {48000, 2}), CaptureError);
    EXPECT_THROW(FormatConverter({48000, 2}, {0, 2}), CaptureError);
}

}  // namespace

// What the analysis takes of a block: mono and stereo as they are, of more
// channels the first two of each frame, in order.
struct FrontPairCase {
    int channels;
    std::vector<std::int16_t> block;
    // For one or two channels this equals `block`: mono is not doubled into a pair.
    std::vector<std::int16_t> expected;
};

class FrontPair : public ::testing::TestWithParam<FrontPairCase> {};

TEST_P(FrontPair, KeepsTheFirstTwoChannels) {
    const FrontPairCase& c = GetParam();
    EXPECT_EQ(front_pair(c.block, c.channels), c.expected);
}

// The unwanted channels hold 8 or 9, values that do not occur in the results, so a wrong step from
// frame to frame shows at once. An empty block gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Channels, FrontPair,
    ::testing::Values(FrontPairCase{1, {1, 2, 3, 4}, {1, 2, 3, 4}}, FrontPairCase{2, {1, 2, 3, 4}, {1, 2, 3, 4}},
                      FrontPairCase{3, {1, 2, 9, 3, 4, 9}, {1, 2, 3, 4}},
                      FrontPairCase{6, {1, 2, 9, 9, 9, 9, 3, 4, 8, 8, 8, 8}, {1, 2, 3, 4}},
                      FrontPairCase{8, {1, 2, 9, 9, 9, 9, 9, 9, -3, -4, 8, 8, 8, 8, 8, 8}, {1, 2, -3, -4}},
                      FrontPairCase{6, {}, {}}));

TEST(FrontPair, AWholeSurroundBlockBecomesAStereoBlock) {
    std::vector<std::int16_t> block(BLOCK * 8);
    // The first two samples of each frame hold their own index and the rest -1. Indices run up to
    // 8191 and fit 16 bits, so each kept value tells where it came from: frame 3 must yield 24 and
    // 25.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::int16_t>(i % 8 < 2 ? i : -1);
    const std::vector<std::int16_t> pair = front_pair(block, 8);
    ASSERT_EQ(pair.size(), BLOCK * 2);
    for (std::size_t f = 0; f < BLOCK; ++f) {
        EXPECT_EQ(pair[2 * f], static_cast<std::int16_t>(8 * f));
        EXPECT_EQ(pair[2 * f + 1], static_cast<std::int16_t>(8 * f + 1));
    }
}
