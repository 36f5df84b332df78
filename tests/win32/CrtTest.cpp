// The game's random generator and text conversion.
#include "platform/win32/crt.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The expected numbers pin the exact sequence for a seed, so a change of the generator's
// arithmetic shows up here even if its range stays the same.
TEST(GameRand, ClassicSequenceAndFifteenBitRange)
{
    static_assert(GAME_RAND_MAX == 32767);
    GameSrand(1);
    const int fromOne[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int expected : fromOne)
        EXPECT_EQ(GameRand(), expected);
    GameSrand(0xDEADBEEFu); // seeds are unsigned 32-bit tick counts
    const int fromTicks[] = {18337, 16920, 18732, 19770, 16163};
    for (int expected : fromTicks)
        EXPECT_EQ(GameRand(), expected);

    // From seed 1 both ends of the range come within the first 40000 draws.
    GameSrand(1);
    // Each bound starts at the opposite end, so the draws themselves have to bring it to its
    // place.
    int low = GAME_RAND_MAX, high = 0;
    for (int i = 0; i < 40000; ++i)
    {
        const int value = GameRand();
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, GAME_RAND_MAX);
}

// The same text in UTF-8 and in UTF-16, since each case is converted there and back.
struct CTextCase
{
    const char* what;
    std::string text;
    std::u16string wide;
};

const CTextCase kTexts[] = {
    {"plain", "Explosion 1", u"Explosion 1"},
    {"two-byte", "caf\xC3\xA9", u"caf\u00E9"},
    {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
    {"four-byte becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
};

TEST(TextConversion, RoundTripsBetweenUtf8AndUtf16)
{
    for (const CTextCase& c : kTexts)
    {
        SCOPED_TRACE(c.what);
        WCHAR wide[MAX_PATH];
        // A length of -1 means that the input runs up to its terminating zero, which is converted
        // and counted too: "Explosion 1" has 11 characters and gives 12.
        const int wideLength = MultiByteToWideChar(CP_ACP, 0, c.text.c_str(), -1, wide, MAX_PATH);
        ASSERT_EQ(wideLength, static_cast<int>(c.wide.size() + 1)) << "the terminating zero counts";
        EXPECT_EQ(std::u16string(wide), c.wide);

        char text[64];
        // Starts as TRUE so that the call has to clear it.
        BOOL usedDefault = TRUE;
        const int length =
            WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), nullptr, &usedDefault);
        ASSERT_EQ(length, static_cast<int>(c.text.size() + 1));
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_FALSE(usedDefault);
    }
}

TEST(TextConversion, MalformedInputBecomesReplacementCharacters)
{
    // The number of replacement characters matters. A sequence cut short, such as E2 82, gives one
    // for the valid beginning, while bytes that cannot begin or continue a sequence give one each:
    // ED A0 80 becomes three and C0 AF two.
    const struct
    {
        const char* what;
        std::string text;
        std::u16string wide;
    } cases[] = {
        {"lone lead byte",
         "a\xC3"
         "b",
         u"a\uFFFDb"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"cut short at the end", "x\xE2\x82", u"x\uFFFD"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WCHAR wide[16];
        // With an explicit length no zero is written, so the result is built from the returned
        // count and not read as a terminated string.
        const int n =
            MultiByteToWideChar(CP_ACP, 0, c.text.data(), static_cast<int>(c.text.size()), wide, 16);
        EXPECT_EQ(std::u16string(wide, n > 0 ? n : 0), c.wide);
    }

    const WCHAR unpaired[] = {u'a', 0xD800, u'b', 0};
    char text[16];
    BOOL usedDefault = FALSE;
    // One byte for a, three for the replacement character, one for b and one for the zero make 6.
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, unpaired, -1, text, sizeof(text), nullptr, &usedDefault), 6);
    // The literal is split because a hex escape would take the following b as another digit.
    EXPECT_STREQ(text, "a\xEF\xBF\xBD"
                       "b");
    EXPECT_TRUE(usedDefault);
}

TEST(TextConversion, SizeQueriesAndShortBuffers)
{
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0), 3) << "an explicit length has no zero";
    WCHAR small[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 3), 0);
    EXPECT_EQ(small[0], u'x') << "nothing written when it does not fit";
    // The letter takes two bytes in UTF-8, and the zero makes three. The two-byte buffer below is
    // therefore one too short.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
    char text[2] = "x";
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E9", -1, text, 2, nullptr, nullptr), 0);
    // An input length of 0 is an error and not an empty text, so callers must not pass the size of
    // an empty string.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, small, 3), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP + 1, 0, "abc", -1, nullptr, 0), 0) << "only the ANSI code page";

    // A path of MAX_PATH - 1 characters and its zero fill the whole MAX_PATH buffer.
    const std::string path(MAX_PATH - 1, 'p');
    std::vector<WCHAR> wide(MAX_PATH);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), MAX_PATH),
              static_cast<int>(MAX_PATH));
    // One more character leaves no room for the zero, and the whole call fails instead of cutting
    // the path.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, (path + "p").c_str(), -1, wide.data(), MAX_PATH), 0);
}
} // namespace
