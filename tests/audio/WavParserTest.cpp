/*
 * Checks the WAV parser's verdicts and decoded samples on files made in memory: whole ones from
 * MakeWav, chunk lists from Riff and one spelled out byte by byte. The malformed cases each spoil
 * a copy of one good file, mostly by patching a single header field, so that a refusal points to
 * that field. Those patches rely on MakeWav's 44-byte header, and a change of its layout must be
 * followed by the offsets here.
 */
#include "platform/dmusic/WavParser.h"
#include "tests/audio/SoundFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using sound_fixtures::MakeWav;
using Bytes = std::vector<std::uint8_t>;

void SetU32(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void SetU16(Bytes& bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A RIFF/WAVE file of the given chunks, each padded to an even length.
Bytes Riff(const std::vector<std::pair<const char*, Bytes>>& chunks)
{
    Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& [tag, body] : chunks)
    {
        file.insert(file.end(), tag, tag + 4);
        // Position of the size field, not a size. SetU32 overwrites in place and never grows the
        // vector, so the four bytes are added first.
        const std::size_t size = file.size();
        file.resize(size + 4);
        SetU32(file, size, static_cast<std::uint32_t>(body.size()));
        file.insert(file.end(), body.begin(), body.end());
        // The pad byte is left out of the chunk's own size but counted in the RIFF size: a 3-byte
        // body stores 3 and takes up 12 bytes with its header.
        if (body.size() % 2 != 0)
            file.push_back(0);
    }
    // Written last, once the total length is known.
    SetU32(file, 4, static_cast<std::uint32_t>(file.size() - 8));
    return file;
}

bool Parses(const Bytes& file)
{
    mixer::PcmSound sound;
    return mixer::ParseWav(file.data(), file.size(), sound);
}

// Offsets in the canonical file MakeWav writes.
constexpr std::size_t kRiffSize = 4;
// The RIFF tag, its size, WAVE and the fmt tag fill bytes 0 to 15. The fmt body runs from 20 to
// 35, the data tag is at 36 and the samples start at 44.
constexpr std::size_t kFmtSize = 16;
constexpr std::size_t kFormatTag = 20;
constexpr std::size_t kChannels = 22;
constexpr std::size_t kRate = 24;
constexpr std::size_t kBlockAlign = 32;
constexpr std::size_t kBits = 34;
constexpr std::size_t kDataSize = 40;

TEST(WavParser, ReadsSixteenBitMonoAndStereo)
{
    // Holds both 16-bit extremes, and six values split evenly into 6 mono or 3 stereo frames.
    const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768, 1234};
    for (const int channels : {1, 2})
    {
        mixer::PcmSound sound;
        const Bytes file = MakeWav(samples, 22050, channels);
        ASSERT_TRUE(mixer::ParseWav(file.data(), file.size(), sound));
        EXPECT_EQ(sound.rate, 22050);
        EXPECT_EQ(sound.channels, channels);
        EXPECT_EQ(sound.samples, samples);
        EXPECT_EQ(sound.Frames(), samples.size() / channels);
    }
}

TEST(WavParser, WidensEightBitSamplesSkipsOddChunksAndDropsAPartialFrame)
{
    // fmt, an odd-sized LIST chunk with its pad byte, then 8-bit stereo data of 2.5 frames.
    Bytes file = {'R', 'I', 'F', 'F', 0,   0,   0,   0,   'W',  'A',  'V',  'E',  'f',  'm',  't', ' ',
                  16,  0,   0,   0,   1,   0,   2,   0,   0x40, 0x1F, 0,    0,    0x80, 0x3E, 0,   0,
                  2,   0,   8,   0,   'L', 'I', 'S', 'T', 3,    0,    0,    0,    'a',  'b',  'c', 0,
                  'd', 'a', 't', 'a', 5,   0,   0,   0,   0x80, 0xFF, 0x00, 0x81, 0x7F};
    SetU32(file, kRiffSize, static_cast<std::uint32_t>(file.size() - 8));
    mixer::PcmSound sound;
    ASSERT_TRUE(mixer::ParseWav(file.data(), file.size(), sound));
    EXPECT_EQ(sound.rate, 8000);
    EXPECT_EQ(sound.channels, 2);
    // Eight-bit samples are unsigned around 128, so each becomes (byte - 128) * 256: 0x80 gives 0,
    // 0xFF gives 32512, 0x00 gives -32768 and 0x81 gives 256. The fifth byte, 0x7F, is half a
    // frame and is dropped.
    EXPECT_EQ(sound.samples, (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 256}));
}

TEST(WavParser, RefusesMalformedFiles)
{
    // Four mono samples make 8 data bytes and a 52-byte file. A data size of 9 is thus one byte
    // too many, and a RIFF size of 52 is 8 more than the correct 44.
    const Bytes good = MakeWav({1, 2, 3, 4}, 22050, 1);
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> spoil;
    };
    // The huge chunk sizes would wrap a 32-bit sum of offset and size: 44 + 0xFFFFFFF0 comes to
    // 28, which looks as if it were inside the file. Changing one letter of a tag turns a required
    // chunk into an unknown one.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"shorter than a header", [](Bytes& b) { b.resize(11); }},
        {"not RIFF", [](Bytes& b) { b[0] = 'X'; }},
        {"not WAVE", [](Bytes& b) { b[8] = 'X'; }},
        {"RIFF size past the end",
         [](Bytes& b) { SetU32(b, kRiffSize, static_cast<std::uint32_t>(b.size())); }},
        {"RIFF size huge", [](Bytes& b) { SetU32(b, kRiffSize, 0xFFFFFFFFu); }},
        {"data size past the end", [](Bytes& b) { SetU32(b, kDataSize, 9); }},
        {"data size huge", [](Bytes& b) { SetU32(b, kDataSize, 0xFFFFFFF0u); }},
        {"fmt size huge", [](Bytes& b) { SetU32(b, kFmtSize, 0xFFFFFFF0u); }},
        {"fmt shorter than 16", [](Bytes& b) { SetU32(b, kFmtSize, 14); }},
        {"compressed", [](Bytes& b) { SetU16(b, kFormatTag, 2); }},
        {"no channels", [](Bytes& b) { SetU16(b, kChannels, 0); }},
        {"three channels", [](Bytes& b) { SetU16(b, kChannels, 3); }},
        {"24 bits", [](Bytes& b) { SetU16(b, kBits, 24); }},
        {"no block alignment", [](Bytes& b) { SetU16(b, kBlockAlign, 0); }},
        {"wrong block alignment", [](Bytes& b) { SetU16(b, kBlockAlign, 4); }},
        {"rate zero", [](Bytes& b) { SetU32(b, kRate, 0); }},
        {"no data chunk", [](Bytes& b) { b[36] = 'x'; }},
        {"no fmt chunk", [](Bytes& b) { b[12] = 'x'; }},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that the damage does not add up.
        Bytes file = good;
        c.spoil(file);
        mixer::PcmSound sound;
        std::string why;
        EXPECT_FALSE(mixer::ParseWav(file.data(), file.size(), sound, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    mixer::PcmSound sound;
    // A null pointer must be refused even with a non-zero size.
    EXPECT_FALSE(mixer::ParseWav(nullptr, 100, sound));
}

TEST(WavParser, TakesChunksInAnyOrderButEachOnlyOnce)
{
    const Bytes good = MakeWav({1, 2, 3, 4}, 22050, 1);
    // Bodies without their tags and sizes, because Riff writes those itself.
    const Bytes fmt(good.begin() + 20, good.begin() + 36);
    const Bytes data(good.begin() + 44, good.end());
    EXPECT_TRUE(Parses(Riff({{"data", data}, {"fmt ", fmt}})));
    EXPECT_TRUE(Parses(Riff({{"fmt ", fmt}, {"fact", {1, 2, 3}}, {"data", data}})));
    // The repeated chunk is identical to the first, so it is the repetition alone that gets the
    // file refused.
    EXPECT_FALSE(Parses(Riff({{"fmt ", fmt}, {"fmt ", fmt}, {"data", data}})));
    EXPECT_FALSE(Parses(Riff({{"fmt ", fmt}, {"data", data}, {"data", data}})));
}

} // namespace
