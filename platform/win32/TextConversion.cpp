// The ANSI code page is UTF-8 here; wide text is UTF-16. Malformed input becomes U+FFFD, as the
// original platform does without its strict flag. A length of -1 means "up to and including the
// terminating zero"; an output length of 0 asks for the size; output too small for the whole text
// fails with 0 and writes nothing.
#include "platform/win32/win32.h"

#include <string>

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// Reads one lead byte, derives from it how many continuation bytes must follow, then collects them
// six bits at a time. Embedded zeros are converted like other characters, because only the length
// ends the loop.
std::u16string DecodeUtf8(const unsigned char* text, std::size_t length)
{
    std::u16string wide;
    std::size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = text[i];
        std::size_t count = 0;
        char32_t code = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead < 0x80)
        {
            wide.push_back(lead);
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 are left out because they could only start overlong forms. They, stray
        // continuation bytes and leads above 0xF4 match no branch and keep count at 0.
        if (lead >= 0xC2 && lead <= 0xDF)
            count = 1, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            count = 2, code = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            count = 3, code = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        }
        // The lead is consumed before anything is checked, so even malformed input moves the loop
        // forward.
        ++i;
        std::size_t taken = 0;
        while (taken < count && i < length &&
               IsContinuation(text[i], taken == 0 ? low : 0x80, taken == 0 ? high : 0xBF))
        {
            code = (code << 6) | (text[i] & 0x3F);
            ++i;
            ++taken;
        }
        // E2 82 41 takes 82, stops at 41 and yields one U+FFFD followed by 'A'. E0 80 yields two:
        // 80 is below the 0xA0 limit, then fails again as a lead.
        if (count == 0 || taken < count)
        {
            wide.push_back(static_cast<char16_t>(kReplacement));
            continue; // the offending byte starts the next sequence
        }
        // UTF-16 needs a surrogate pair here: U+1F600 becomes 0xF600 after the subtraction, giving
        // D83D and DE00.
        if (code >= 0x10000)
        {
            code -= 0x10000;
            wide.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
            wide.push_back(static_cast<char16_t>(code));
    }
    return wide;
}

// Sets replaced when an unpaired surrogate is met but does not clear it, so the caller must start
// it at false.
std::string EncodeUtf8(const char16_t* wide, std::size_t length, bool& replaced)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
    {
        char32_t code = wide[i];
        // The bounds test comes before the look at the next unit; a high surrogate at the very end
        // is therefore replaced. For a valid pair, the ++i consumes the second half.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
        {
            code = kReplacement;
            replaced = true;
        }
        if (code < 0x80)
            text.push_back(static_cast<char>(code));
        else if (code < 0x800)
        {
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            // U+20AC, for example, splits into 2, 02 and 2C and becomes E2 82 AC.
            text.push_back(static_cast<char>(0xE0 | (code >> 12)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
        {
            text.push_back(static_cast<char>(0xF0 | (code >> 18)));
            text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return text;
}

// A negative length requires zero-terminated text. The callers have already turned away 0 and
// anything below -1.
template <class Char> std::size_t InputLength(const Char* text, int length)
{
    if (length >= 0)
        return static_cast<std::size_t>(length);
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n + 1; // the terminating zero is converted too
}

// Shared ending of both conversions: the full result is built first, so the size query and the
// real call agree on the count.
template <class Out> int Deliver(const std::basic_string<Out>& converted, Out* output, int outputLength)
{
    if (converted.size() > static_cast<std::size_t>(INT32_MAX))
        return 0;
    const int size = static_cast<int>(converted.size());
    if (outputLength == 0)
        return size;
    // An exact fit is accepted. No zero is appended, so the output is terminated only if the
    // converted input included its zero.
    if (!output || size > outputLength)
        return 0;
    converted.copy(output, converted.size());
    return size;
}
} // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int length, LPWSTR wide, int wideLength)
{
    if (codePage != CP_ACP || !text || length == 0 || length < -1 || wideLength < 0)
        return 0;
    const std::u16string converted =
        DecodeUtf8(reinterpret_cast<const unsigned char*>(text), InputLength(text, length));
    return Deliver(converted, wide, wideLength);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideLength, LPSTR text, int length, LPCSTR,
                        BOOL* usedDefault)
{
    if (codePage != CP_ACP || !wide || wideLength == 0 || wideLength < -1 || length < 0)
        return 0;
    bool replaced = false;
    const std::string converted = EncodeUtf8(wide, InputLength(wide, wideLength), replaced);
    // Reported even when the call only asks for the size or the output turns out too small.
    if (usedDefault)
        *usedDefault = replaced ? TRUE : FALSE;
    return Deliver(converted, text, length);
}
