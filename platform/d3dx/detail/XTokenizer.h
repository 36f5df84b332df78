// The tokens of X-file data in either encoding (text or binary, 32- or 64-bit floats). Separators
// (";" and ",") are dropped, so an object's data reads as a flat sequence of numbers, names and
// strings; every length is checked against the data before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

namespace d3dx
{

// The header every X file starts with: "xof ", the version, the encoding and the float size.
constexpr std::size_t kXHeaderSize = 16;

enum class EKind
{
    End,
    Error,
    Name,
    Number,
    String,
    Open,
    Close,
    Other
};

struct CToken
{
    CToken(EKind k = EKind::End, std::string_view t = {}, double n = 0) : kind(k), text(t), number(n) {}

    EKind kind;
    std::string_view text;
    double number;
};

class CTokenizer
{
public:
    // The data after the header, which the caller has checked.
    CTokenizer(const std::uint8_t* data, std::size_t size, bool binary, bool doubles)
        : p_(data + kXHeaderSize), end_(data + size), binary_(binary), doubles_(doubles)
    {
    }

    CToken Next()
    {
        if (!ahead_.empty())
        {
            CToken t = ahead_.front();
            ahead_.pop_front();
            return t;
        }
        return binary_ ? ReadBinary() : ReadText();
    }

    const CToken& Peek(std::size_t k = 0)
    {
        while (ahead_.size() <= k)
        {
            ahead_.push_back(binary_ ? ReadBinary() : ReadText());
        }
        return ahead_[k];
    }

private:
    std::size_t Left() const { return std::size_t(end_ - p_); }

    CToken ReadText();
    CToken ReadBinary();

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool binary_;
    bool doubles_;
    std::deque<CToken> ahead_;
    std::uint64_t listLeft_ = 0;
    bool listFloats_ = false;
};

} // namespace d3dx
