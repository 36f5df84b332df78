// The directory scrambling rule, its inverse and the entry fields.
#include <gtest/gtest.h>

#include "shell/core/ArchiveFormat.h"

namespace
{

TEST(ArchiveFormat, UnscrambleFollowsTheTopBitAndLineFeedRule)
{
    struct Case
    {
        std::uint8_t stored;
        char key;
        std::uint8_t plain;
    };
    const Case cases[] = {
        {200, 'A', 72},                    // top bit set: cleared, key unused
        {128, '~', 0},                     //
        {'a' ^ 'K', 'K', 'a'},             // below 128: XOR with the key
        {'K', 'K', 0},                     // a NUL is stored as the key character itself
        {10 ^ 'z', 'z', (10 ^ 'z') + 128}, // XOR would give a line feed: the stored byte plus 128
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive::UnscrambleByte(c.stored, c.key), c.plain) << int(c.stored);
}

TEST(ArchiveFormat, ScrambleInvertsUnscrambleOrRefuses)
{
    for (const archive::Archive& a : archive::kArchives)
    {
        for (std::size_t i = 0; i < archive::kKeySize; ++i)
        {
            int representable = 0;
            for (int p = 0; p < 256; ++p)
            {
                const auto stored = archive::ScrambleByte(static_cast<std::uint8_t>(p), a.key[i]);
                if (!stored)
                    continue;
                ++representable;
                EXPECT_EQ(archive::UnscrambleByte(*stored, a.key[i]), p);
            }
            // Every 7-bit byte, plus the single high byte the line-feed replacement yields.
            EXPECT_EQ(representable, 129) << a.fileName << " key position " << i;
        }
    }
    EXPECT_EQ(archive::ScrambleByte(10, 'Q'), 138);
}

TEST(ArchiveFormat, ScrambleEntryNamesTheByteItCannotStore)
{
    archive::Entry plain{}, stored{};
    plain[7] = 0xE9; // a non-ASCII letter in a name
    const char* key = archive::kTextureKey;
    ASSERT_NE(0xE9, 128 + (10 ^ key[7]));
    const std::string error = archive::ScrambleEntry(plain.data(), key, stored.data());
    EXPECT_NE(error.find("byte 233 at position 7"), std::string::npos) << error;
}

TEST(ArchiveFormat, EntriesRoundTripAndRefuseWhatDoesNotFit)
{
    archive::Entry plain, stored;
    ASSERT_EQ(archive::MakeEntry("alien beam3.wav", 9452, 1234567890, plain), "");
    ASSERT_EQ(archive::ScrambleEntry(plain.data(), archive::kEffectKey, stored.data()), "");
    EXPECT_NE(stored, plain);
    archive::UnscrambleEntry(stored.data(), archive::kEffectKey);
    EXPECT_EQ(archive::EntryName(stored.data()), "alien beam3.wav");
    EXPECT_EQ(archive::ParseNumberField(stored.data() + archive::kDataOffsetOffset), 9452);
    EXPECT_EQ(archive::ParseNumberField(stored.data() + archive::kDataLengthOffset), 1234567890);

    EXPECT_NE(archive::MakeEntry(std::string(256, 'n'), 0, 0, plain), "");
    EXPECT_EQ(archive::MakeEntry(std::string(255, 'n'), 0, 0, plain), "");
    EXPECT_NE(archive::MakeEntry("a", 10000000000ull, 0, plain), "");
    EXPECT_NE(archive::MakeEntry(std::string("a\0b", 3), 0, 0, plain), "");
}

TEST(ArchiveFormat, NumberFieldsReadLikeAtolInsideTheField)
{
    struct Case
    {
        const char* text; // exactly 11 bytes are used, NUL-padded
        std::int64_t value;
    };
    const Case cases[] = {
        {"1112", 1112},
        {"  42x7", 42},
        {"-5", -5},
        {"+9", 9},
        {"", 0},
        {"abc", 0},
        {"99999999999", 99999999999},
        {"00000000016", 16},
        {"\t\n 7", 7},
    };
    for (const Case& c : cases)
    {
        std::uint8_t field[archive::kNumberSize + 1] = {};
        for (std::size_t i = 0; c.text[i] && i < archive::kNumberSize; ++i)
            field[i] = static_cast<std::uint8_t>(c.text[i]);
        field[archive::kNumberSize] = '9'; // a digit right after the field must not be read
        EXPECT_EQ(archive::ParseNumberField(field), c.value) << '"' << c.text << '"';
    }
}

TEST(ArchiveFormat, UnterminatedNameHasNoName)
{
    archive::Entry entry;
    entry.fill('A');
    EXPECT_FALSE(archive::EntryName(entry.data()));
    entry[255] = 0;
    EXPECT_EQ(archive::EntryName(entry.data())->size(), 255u);
}

} // namespace
