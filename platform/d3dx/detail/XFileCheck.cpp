/*
 * Walks an .x model file from end to end and answers whether its structure, counts and indices
 * agree, without building a mesh from it. CheckXFile reads the encoding from the header,
 * CTokenizer turns text or binary into the same flat token stream, and CChecker descends through
 * the nested objects, with a handler for each mesh part it knows. The stream only moves forward,
 * so a handler has to consume exactly its own tokens and leave the closing brace to its caller.
 * Counts read from a mesh travel down to its direct children, which are checked against them. The
 * first mismatch returns false through all levels.
 */
#include "platform/d3dx/detail/XFileCheck.h"

#include "platform/d3dx/detail/ByteReader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace d3dx
{
namespace
{

constexpr std::size_t kHeaderSize = 16;
constexpr std::uint32_t kMaxVertices = 65535;
constexpr std::uint32_t kMaxFaces = 1u << 21;
// Has to stay within 16 bits, since CMeshFacts stores the corner count of a face as uint16_t.
constexpr std::uint32_t kMaxCorners = 256;
constexpr std::uint32_t kMaxListed = 1u << 22; // normals, colours, weights, materials
// Bounds the recursion between Objects and Object, so deeply nested data cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Other stands for tokens that are well formed but carry nothing the checker compares, such as
// GUIDs. Error means the data cannot be split into tokens at that point.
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
    // Points into the caller's data for names, strings and text numbers, so a token must not
    // outlive the buffer given to CheckXFile.
    std::string_view text;
    double number;
};

// Tokens of either encoding; separators (";" and ",") are dropped, so data reads as a flat sequence.
class CTokenizer
{
public:
    // Starts right after the header, so size must be at least kHeaderSize; CheckXFile makes sure
    // of that first.
    CTokenizer(const std::uint8_t* data, std::size_t size, bool binary, bool doubles)
        : p_(data + kHeaderSize), end_(data + size), binary_(binary), doubles_(doubles)
    {
    }

    // Tokens already fetched by Peek come first, which keeps the order of the stream.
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

    // Reads ahead until k + 1 tokens are queued. The reference points into the queue and ends with
    // the Next call that takes that token.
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

    CToken ReadText()
    {
        // Loops because a comment may be followed by more separators and further comments.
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
            // The search starts after the opening quote, hence Left() - 1. There are no escapes:
            // the next quote ends the string, and a missing one is an error.
            const std::uint8_t* close =
                static_cast<const std::uint8_t*>(std::memchr(p_ + 1, '"', Left() - 1));
            if (close == nullptr)
            {
                return {EKind::Error};
            }
            CToken t{EKind::String, std::string_view(reinterpret_cast<const char*>(p_ + 1), close - p_ - 1)};
            p_ = close + 1;
            return t;
        }
        const std::uint8_t* start = p_;
        // The length 5 leaves the terminator of the literal out of the set. The first character
        // has already been ruled out as space, separator, brace or quote, so at least one is taken
        // and word[0] below exists.
        while (p_ < end_ && !std::isspace(*p_) && std::memchr("{};,\"", *p_, 5) == nullptr)
        {
            ++p_;
        }

        const std::string_view word(reinterpret_cast<const char*>(start), std::size_t(p_ - start));
        if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '+' ||
            word[0] == '.')
        {
            // strtod needs a terminated string, which the raw data does not offer, so the word is
            // copied. 64 characters and the terminator just fill the buffer.
            if (word.size() > 64)
            {
                return {EKind::Error};
            }
            char buffer[65];
            std::memcpy(buffer, word.data(), word.size());
            buffer[word.size()] = '\0';
            char* stop = nullptr;
            const double value = std::strtod(buffer, &stop);
            // A number must use up the whole word: "1.5" becomes Number, while "1.5a" or a lone
            // "-" becomes Other.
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

    CToken ReadBinary()
    {
        // Inside a list each call hands out one element. The reads need no bounds check because
        // the whole list was measured against the remaining data when it was opened.
        if (listLeft_ > 0)
        {
            --listLeft_;
            CToken t(EKind::Number);
            if (listFloats_ && doubles_)
            {
                double d;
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
                // Checked before the view is made and p_ moves, so the text cannot reach past the
                // end of the data.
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
                // Held in 64 bits so that count * width cannot wrap; even 0xffffffff * 8 fits.
                const std::uint64_t count = ReadU32(p_);
                p_ += 4;
                const std::uint64_t width = token == 7 && doubles_ ? 8 : 4;
                if (count * width > Left())
                {
                    return {EKind::Error};
                }
                // An empty list yields no token, so reading goes on with whatever follows it.
                if (count == 0)
                {
                    continue;
                }
                listLeft_ = count;
                listFloats_ = token == 7;
                // Recurses one level only, since listLeft_ is now above zero and the branch at the
                // top returns the first element.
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
                // Given the same name the text form yields, so Object recognises templates in both
                // encodings.
                return {EKind::Name, "template"};
            default:
                // These codes are let through as Other, which SkipBody steps over inside a
                // template; codes not handled anywhere in the switch end the check.
                if ((token >= 12 && token <= 18) || (token >= 40 && token <= 52))
                {
                    return {EKind::Other};
                }
                return {EKind::Error};
            }
        }
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool binary_;
    bool doubles_;
    std::deque<CToken> ahead_;
    // Elements of the current binary list not yet handed out; it has to survive between calls
    // because a list spans many tokens.
    std::uint64_t listLeft_ = 0;
    bool listFloats_ = false;
};

// What a mesh's children are compared with. Mesh fills it before the children are visited.
struct CMeshFacts
{
    std::uint32_t vertices = 0;
    std::vector<std::uint16_t> corners; // per face
};

class CChecker
{
public:
    explicit CChecker(CTokenizer& tokens) : tokens_(tokens) {}

    // A file with no faces at all is refused here as well: there is nothing to load from it.
    bool File() { return Objects(0, nullptr) && tokens_.Next().kind == EKind::End && faces_ > 0; }

private:
    bool Count(std::uint32_t limit, std::uint32_t& value)
    {
        const CToken t = tokens_.Next();
        // The form !(number >= 0) also turns away NaN, and the limit turns away infinity. With a
        // limit of 65535, 12 and 12.0 pass, while -1, 12.5 and 70000 fail. The value is written
        // only on success.
        if (t.kind != EKind::Number || !(t.number >= 0) || t.number > double(limit) ||
            t.number != std::floor(t.number))
        {
            return false;
        }
        value = std::uint32_t(t.number);
        return true;
    }

    bool Numbers(std::uint64_t count)
    {
        // A count larger than the data can supply stops at the first token that is not a number,
        // the end included.
        for (std::uint64_t i = 0; i < count; ++i)
        {
            if (tokens_.Next().kind != EKind::Number)
            {
                return false;
            }
        }
        return true;
    }

    // Objects until the closing brace of the enclosing one (left unread) or the end of the data.
    bool Objects(int depth, const CMeshFacts* mesh)
    {
        if (depth > kMaxDepth)
        {
            return false;
        }
        for (;;)
        {
            // The reference is read only by the switch, before any branch calls Next and removes
            // the token.
            const CToken& t = tokens_.Peek();
            switch (t.kind)
            {
            // The end of the data is right only at the top level, and a closing brace only inside
            // an object. The brace stays unread so that Object can consume it.
            case EKind::End:
                return depth == 0;
            case EKind::Close:
                return depth > 0;
            case EKind::Error:
                return false;
            case EKind::Open: // a reference: { name }
                tokens_.Next();
                // Takes any run of names and GUIDs, an empty one included, up to the closing
                // brace.
                while (tokens_.Peek().kind == EKind::Name || tokens_.Peek().kind == EKind::Other)
                {
                    tokens_.Next();
                }
                if (tokens_.Next().kind != EKind::Close)
                {
                    return false;
                }
                break;
            case EKind::Name:
                if (!Object(depth, mesh))
                {
                    return false;
                }
                break;
            default:
                // Loose numbers and strings are accepted inside an object but not between
                // top-level ones.
                if (depth == 0)
                {
                    return false;
                }
                tokens_.Next(); // data of an object we do not look into
                break;
            }
        }
    }

    // Consumes one object from its type name to its closing brace. The mesh argument is set only
    // directly inside a Mesh; elsewhere the mesh part names get no special treatment and their
    // content is walked like that of an unknown type.
    bool Object(int depth, const CMeshFacts* mesh)
    {
        const std::string type(tokens_.Next().text);
        // Optional name and GUID before the brace.
        for (int k = 0; k < 2 && tokens_.Peek().kind != EKind::Open; ++k)
        {
            const EKind kind = tokens_.Peek().kind;
            if (kind != EKind::Name && kind != EKind::Other && kind != EKind::Number)
            {
                return depth > 0; // a name used as data in an object we skip
            }
            tokens_.Next();
        }
        if (tokens_.Next().kind != EKind::Open)
        {
            return false;
        }
        bool ok = true;
        // A template declares a type and holds no object data. SkipBody also consumes the closing
        // brace, so this branch returns before the shared test at the end.
        if (type == "template")
        {
            ok = SkipBody();
            return ok;
        }
        CMeshFacts facts;
        if (type == "Mesh")
        {
            // The order is fixed: Mesh reads the counts and faces, and only then can Objects check
            // the children against facts.
            ok = Mesh(facts) && Objects(depth + 1, &facts);
        }
        else if (mesh != nullptr && type == "MeshNormals")
        {
            ok = Normals(*mesh) && Objects(depth + 1, nullptr);
        }
        else if (mesh != nullptr && type == "MeshTextureCoords")
        {
            std::uint32_t count = 0;
            // One coordinate pair per vertex: 4 vertices need a count of 4 followed by 8 numbers.
            ok = Count(kMaxVertices, count) && count == mesh->vertices && Numbers(2ull * count) &&
                 Objects(depth + 1, nullptr);
        }
        else if (mesh != nullptr && type == "MeshVertexColors")
        {
            ok = VertexColours(*mesh) && Objects(depth + 1, nullptr);
        }
        else if (mesh != nullptr && type == "MeshMaterialList")
        {
            // Called without Objects after it, because the list reads its own materials and
            // already stops at the closing brace.
            ok = MaterialList(*mesh, depth + 1);
        }
        else if (mesh != nullptr && type == "SkinWeights")
        {
            ok = SkinWeights(*mesh) && Objects(depth + 1, nullptr);
        }
        else
        {
            // Unknown types such as frames are still searched, so a Mesh nested in them is checked
            // too. The nullptr keeps the facts of an outer mesh from reaching grandchildren.
            ok = Objects(depth + 1, nullptr);
        }
        return ok && tokens_.Next().kind == EKind::Close;
    }

    bool SkipBody()
    {
        // Starts at 1 for the brace Object has already read. A counter replaces recursion here, so
        // kMaxDepth does not apply.
        int open = 1;
        while (open > 0)
        {
            const CToken t = tokens_.Next();
            if (t.kind == EKind::End || t.kind == EKind::Error)
            {
                return false;
            }
            open += t.kind == EKind::Open ? 1 : t.kind == EKind::Close ? -1 : 0;
        }
        return true;
    }

    // Reads the vertex count, three numbers per vertex, the face count, then for each face its
    // corner count and indices. A single triangle reads as 3, nine numbers, 1, 3, 0, 1, 2.
    bool Mesh(CMeshFacts& facts)
    {
        std::uint32_t faces = 0;
        if (!Count(kMaxVertices, facts.vertices) || !Numbers(3ull * facts.vertices) ||
            !Count(kMaxFaces, faces))
        {
            return false;
        }
        // Count has already capped faces at kMaxFaces, so a false count reserves at most 2097152
        // entries of 2 bytes.
        facts.corners.reserve(faces);
        for (std::uint32_t f = 0; f < faces; ++f)
        {
            std::uint32_t corners = 0;
            if (!Count(kMaxCorners, corners) || corners < 3)
            {
                return false;
            }
            for (std::uint32_t k = 0; k < corners; ++k)
            {
                std::uint32_t index = 0;
                if (!Count(kMaxVertices, index) || index >= facts.vertices)
                {
                    return false;
                }
            }
            facts.corners.push_back(std::uint16_t(corners));
        }
        // Summed over the meshes of the whole file; File refuses a total of zero.
        faces_ += faces;
        return true;
    }

    bool Normals(const CMeshFacts& mesh)
    {
        std::uint32_t normals = 0, faces = 0;
        // The face count must equal the mesh's own, which also keeps mesh.corners[f] below in
        // range.
        if (!Count(kMaxListed, normals) || !Numbers(3ull * normals) || !Count(kMaxFaces, faces) ||
            faces != mesh.corners.size())
        {
            return false;
        }
        for (std::uint32_t f = 0; f < faces; ++f)
        {
            std::uint32_t corners = 0;
            if (!Count(kMaxCorners, corners) || corners != mesh.corners[f])
            {
                return false;
            }
            for (std::uint32_t k = 0; k < corners; ++k)
            {
                std::uint32_t index = 0;
                // Indices here refer to the normals just counted, not to the mesh's vertices, so
                // the two counts may differ.
                if (!Count(kMaxListed, index) || index >= normals)
                {
                    return false;
                }
            }
        }
        return true;
    }

    bool VertexColours(const CMeshFacts& mesh)
    {
        std::uint32_t count = 0;
        if (!Count(kMaxListed, count))
        {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint32_t index = 0;
            // Each entry is a vertex index and four colour components. The number of entries need
            // not match the vertex count, and repeated indices are accepted.
            if (!Count(kMaxVertices, index) || index >= mesh.vertices || !Numbers(4))
            {
                return false;
            }
        }
        return true;
    }

    // The list's materials follow it inline, exactly as many as it declares, each with its colours,
    // power, specular and emissive colours before any children (a texture file name).
    bool MaterialList(const CMeshFacts& mesh, int depth)
    {
        std::uint32_t materials = 0;
        if (!MaterialIds(mesh, materials))
        {
            return false;
        }
        for (std::uint32_t i = 0; i < materials; ++i)
        {
            if (tokens_.Next().text != "Material")
            {
                return false;
            }
            if (tokens_.Peek().kind == EKind::Name)
            {
                tokens_.Next();
            }
            // The eleven numbers are 4 for the colour, 1 for the power and 3 each for specular and
            // emissive.
            if (tokens_.Next().kind != EKind::Open || !Numbers(11) || !Objects(depth + 1, nullptr) ||
                tokens_.Next().kind != EKind::Close)
            {
                return false;
            }
        }
        // Only peeks, since Object consumes this brace. Anything else after the declared
        // materials, an extra one included, fails the check.
        return tokens_.Peek().kind == EKind::Close;
    }

    bool MaterialIds(const CMeshFacts& mesh, std::uint32_t& materials)
    {
        std::uint32_t count = 0;
        if (!Count(kMaxListed, materials) || !Count(kMaxFaces, count))
        {
            return false;
        }
        // Either one id per face or a single id, whatever the number of faces.
        if (count != mesh.corners.size() && count != 1)
        {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint32_t id = 0;
            // With no materials declared, any id at all fails here.
            if (!Count(kMaxListed, id) || id >= materials)
            {
                return false;
            }
        }
        return true;
    }

    bool SkinWeights(const CMeshFacts& mesh)
    {
        std::uint32_t count = 0;
        if (tokens_.Next().kind != EKind::String || !Count(kMaxListed, count))
        {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint32_t index = 0;
            if (!Count(kMaxVertices, index) || index >= mesh.vertices)
            {
                return false;
            }
        }
        // One weight per listed vertex plus the 16 numbers of a 4 x 4 matrix: two vertices need 18
        // numbers after their two indices.
        return Numbers(std::uint64_t(count) + 16);
    }

    // Borrowed, so the tokenizer has to outlive the checker; both live within the CheckXFile call.
    CTokenizer& tokens_;
    std::uint64_t faces_ = 0;
};

} // namespace

bool CheckXFile(const std::uint8_t* data, std::size_t size)
{
    // The size test comes before the comparisons, which read as far as byte 16.
    if (data == nullptr || size < kHeaderSize || std::memcmp(data, "xof ", 4) != 0)
    {
        return false;
    }
    // Bytes 8 to 11 name the encoding and bytes 12 to 15 the float width. Bytes 4 to 7 are not
    // looked at.
    const bool text = std::memcmp(data + 8, "txt ", 4) == 0;
    const bool binary = std::memcmp(data + 8, "bin ", 4) == 0;
    const bool floats32 = std::memcmp(data + 12, "0032", 4) == 0;
    const bool floats64 = std::memcmp(data + 12, "0064", 4) == 0;
    if (!(text || binary) || !(floats32 || floats64))
    {
        return false; // compressed files are not read
    }
    // The float width matters for binary float lists only; numbers in text are parsed as double
    // either way.
    CTokenizer tokens(data, size, binary, floats64);
    return CChecker(tokens).File();
}

} // namespace d3dx
