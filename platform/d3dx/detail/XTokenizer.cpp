/*
 * Turns X-file bytes into tokens, one per call, from either encoding. Next and Peek choose the
 * text or the binary reader by a flag fixed at construction, and both readers move the same cursor
 * p_ towards end_. Token text is a view into the caller's data, so that data must outlive the
 * tokens. A binary number list is unpacked one number per call, with its progress held in the
 * tokenizer between calls.
 */
#include "platform/d3dx/detail/XTokenizer.h"

#include "platform/d3dx/detail/ByteReader.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace d3dx
{

CToken CTokenizer::ReadText()
{
    // Loops because a comment can be followed by more separators or another comment; a comment
    // ends before its newline, which the next pass skips.
    for (;;)
    {
        while (p_ < end_ && (std::isspace(*p_) || *p_ == ';' || *p_ == ','))
        {
            ++p_;
        }
        if (p_ < end_ && (*p_ == '#' || (*p_ == '/' && Left() > 1 && p_[1] == '/')))
        {
            while (p_ < end_ && *p_ != '\n')
            {
                ++p_;
            }
            continue;
        }
        break;
    }
    if (p_ >= end_)
    {
        return {EKind::End};
    }
    const char c = char(*p_);
    if (c == '{' || c == '}')
    {
        ++p_;
        return {c == '{' ? EKind::Open : EKind::Close};
    }
    if (c == '"')
    {
        // The view excludes both quotes, backslashes have no special meaning, and a string with no
        // closing quote is an error.
        const std::uint8_t* close = static_cast<const std::uint8_t*>(std::memchr(p_ + 1, '"', Left() - 1));
        if (close == nullptr)
        {
            return {EKind::Error};
        }
        CToken t{EKind::String, std::string_view(reinterpret_cast<const char*>(p_ + 1), close - p_ - 1)};
        p_ = close + 1;
        return t;
    }
    // At least one character is taken here, since separators, braces and quotes were handled
    // above, so word[0] below is valid.
    const std::uint8_t* start = p_;
    while (p_ < end_ && !std::isspace(*p_) && std::memchr("{};,\"", *p_, 5) == nullptr)
    {
        ++p_;
    }

    const std::string_view word(reinterpret_cast<const char*>(start), std::size_t(p_ - start));
    if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '+' ||
        word[0] == '.')
    {
        if (word.size() > 64)
        {
            return {EKind::Error};
        }
        // strtod needs a terminated string, which the data does not give; 64 characters plus the
        // terminator fill the buffer exactly.
        char buffer[65];
        std::memcpy(buffer, word.data(), word.size());
        buffer[word.size()] = '\0';
        char* stop = nullptr;
        const double value = std::strtod(buffer, &stop);
        // The whole word must parse: "12abc" stops after "12" and becomes Other.
        if (stop == buffer + word.size())
        {
            return {EKind::Number, word, value};
        }
        return {EKind::Other, word};
    }
    if (std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')
    {
        return {EKind::Name, word};
    }
    return {EKind::Other, word};
}

CToken CTokenizer::ReadBinary()
{
    if (listLeft_ > 0)
    {
        --listLeft_;
        CToken t(EKind::Number);
        if (listFloats_ && doubles_)
        {
            double d;
            // Copied with memcpy because p_ may not be aligned; the list's full size was checked
            // when it was opened.
            std::memcpy(&d, p_, 8);
            t.number = d;
            p_ += 8;
        }
        else if (listFloats_)
        {
            float f;
            std::memcpy(&f, p_, 4);
            t.number = f;
            p_ += 4;
        }
        else
        {
            t.number = ReadU32(p_);
            p_ += 4;
        }
        return t;
    }
    for (;;)
    {
        if (Left() == 0)
        {
            return {EKind::End};
        }
        // A single leftover byte cannot hold a token, so it is an error and not a normal end.
        if (Left() < 2)
        {
            return {EKind::Error};
        }
        const std::uint16_t token = ReadU16(p_);
        p_ += 2;
        switch (token)
        {
        case 1: // name
        case 2: // string
        {
            if (Left() < 4)
            {
                return {EKind::Error};
            }
            const std::uint32_t length = ReadU32(p_);
            p_ += 4;
            if (length > Left())
            {
                return {EKind::Error};
            }
            CToken t{token == 1 ? EKind::Name : EKind::String,
                     std::string_view(reinterpret_cast<const char*>(p_), length)};
            p_ += length;
            return t;
        }
        case 3: // integer
            if (Left() < 4)
            {
                return {EKind::Error};
            }
            p_ += 4;
            return {EKind::Number, {}, double(ReadU32(p_ - 4))};
        case 5: // GUID
            if (Left() < 16)
            {
                return {EKind::Error};
            }
            p_ += 16;
            return {EKind::Other};
        case 6: // integer list
        case 7: // float list
        {
            if (Left() < 4)
            {
                return {EKind::Error};
            }
            const std::uint64_t count = ReadU32(p_);
            p_ += 4;
            const std::uint64_t width = token == 7 && doubles_ ? 8 : 4;
            // The product needs 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits
            // and pass.
            if (count * width > Left())
            {
                return {EKind::Error};
            }
            if (count == 0)
            {
                // An empty list yields no token.
                continue;
            }
            listLeft_ = count;
            listFloats_ = token == 7;
            // Recurses one level only, as listLeft_ is now above zero and the first branch
            // returns.
            return ReadBinary();
        }
        case 10:
            return {EKind::Open};
        case 11:
            return {EKind::Close};
        case 19: // comma
        case 20: // semicolon
            continue;
        case 31:
            // Gives the same Name token that the text reader makes from this word.
            return {EKind::Name, "template"};
        default:
            if ((token >= 12 && token <= 18) || (token >= 40 && token <= 52))
            {
                return {EKind::Other};
            }
            return {EKind::Error};
        }
    }
}

} // namespace d3dx
