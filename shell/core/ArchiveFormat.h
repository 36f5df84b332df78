// The format of the four asset archives (dat.001 .. dat.004), shared by the game's readers and the
// content packer in tools/.
//
// An archive starts with its directory: a fixed number of 278-byte entries, one after another, with
// no count, magic or checksum. Each entry, once unscrambled, holds
//   bytes   0..255  the stored file's name, NUL-terminated,
//   bytes 256..266  its offset from the start of the archive, as decimal text,
//   bytes 267..277  its length in bytes, as decimal text,
// each number ended by a NUL or any other non-digit inside its field. The stored files follow the
// directory as plain bytes. Only the directory is scrambled, byte i of an entry with character i of
// the archive's key (see UnscrambleEntry).
//
// Everything here is constexpr data or a small inline function, so both sides agree by construction.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace archive
{

inline constexpr std::size_t kEntrySize = 278;
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kNameSize = 256;
inline constexpr std::size_t kDataOffsetOffset = 256;
inline constexpr std::size_t kDataLengthOffset = 267;
inline constexpr std::size_t kNumberSize = 11;
inline constexpr std::size_t kKeySize = kEntrySize;

using Entry = std::array<std::uint8_t, kEntrySize>;

// One key per archive: 278 printable characters (33..126, no blanks), character i scrambles byte i
// of every entry. They are arbitrary, but the readers and the packer must use the same ones.
inline constexpr char kMusicKey[] = "Hp}{r%_5#&;T)L3>*pH*Zqs'^IgDf/->tbC&NykL0QPQ!cU9kDCC5HxyGF.vK{sLE8fs5B"
                                    "*:,Lj9S&*(jU]{j$&j6CMH@^1>rmnTUCOoqG9RKT/3:QaXb&Du;L^Vt{&ZZ{OFJ=!vQJ3:"
                                    "=;TIrfzp=s2DX=yq)UTC%7!)ew%!>~,p+T3,s:3zab=NEcFqA~t!GzW'),0$}.ZRJhmy0A"
                                    "U3ItPG-seFqj4gr$'f`t0P$N/_Fzs3g[VXOASpF*0BmYZ<Wr2.%>rH*4%n;A%]NO$5KD";
inline constexpr char kTextureKey[] = "n{l%/+cyLuQjt)W}SR%p}@#t$5ix}'~m1Lqcl]oEIa'trTCeOin-Df7O@d[nlGeh!qX4W@"
                                      "OCeOrK*NaV}v0Q0<95v(P8{p};iI^f@d*^-D#];^Kmr-3rb/LMfT<g^$~wQ$eh8u}mg],B"
                                      "NnPV/Z1`DD9]&$}6~&QC%*a6kB`%4Y3L&(X|d:6>k;'<^][x|wd;/i)Y;rAj}pJzZt~+07"
                                      "u*TuRojr<xN~5tf~d+IU>Hw/-Jw7-z1&=y6gI:vA^S2j+sds/j}%ZZR3=LHS~pu1E+(u";
inline constexpr char kMeshKey[] = "cCJ|+=Rgg44h[-^EiTa#(W6({KXWoT+}OqWXTNy[BQ9+Jq)@3%UQQDcm^<d3sieOm{k79A"
                                   "OR2=zh^j(#!*fGZ]'+FFtTvB5<lGZm(19O<^7br#b'8k|&D@nNc/F`.<7F[3&S_IT;8|Wt"
                                   ":d9w:MGxN-+}v[SX|L0q$vpU]Q{Y*x3iNu)+48wTPOm>{/pdpR=KWa-{Wj.rxl5|8~2ueh"
                                   "/_umiDya!J~1E#/qFp&&96+xV)AbGco|{^r&_T;N`kxT*B%CfV0~IOe$u>p]ESPWt!71";
inline constexpr char kEffectKey[] = "=x6,(3cJ1KWo&8Ni#2HV)8D1:ww+7UM9X|=&X:q7y[xpqDRj|E_r8XbC/njlpYdO,o+q4m"
                                     "pI9=1K^91;UYX@uKKjiPdEP[z.)=]]!Rnnvz*|1#bn@9Qcx<!tXD|J`@MJm0r4%mw&LS_d"
                                     "=;)$P[ve4QXz3In9@l,'#e)$+#64wg'sL54-Md|EH~#(3LdjHp>X+N53uqx'>9_D$W4//z"
                                     "+u(HV-8>6MaE,$=.Tkr0u#1_];I8uVag(/JWA73cPRXt#PS`n/WV=4fXfSa+_qv[cHzL";

constexpr bool IsValidKey(const char* key)
{
    for (std::size_t i = 0; i < kKeySize; ++i)
    {
        if (key[i] < 33 || key[i] > 126)
            return false;
    }
    return key[kKeySize] == '\0';
}
static_assert(sizeof(kMusicKey) == kKeySize + 1 && IsValidKey(kMusicKey));
static_assert(sizeof(kTextureKey) == kKeySize + 1 && IsValidKey(kTextureKey));
static_assert(sizeof(kMeshKey) == kKeySize + 1 && IsValidKey(kMeshKey));
static_assert(sizeof(kEffectKey) == kKeySize + 1 && IsValidKey(kEffectKey));

// An archive: its file name in the installation folder, its number of directory entries, its key.
struct Archive
{
    const char* fileName;
    std::size_t entryCount;
    const char* key;
};

inline constexpr Archive kMusicArchive{"dat.001", 4, kMusicKey};
inline constexpr Archive kTextureArchive{"dat.002", 34, kTextureKey};
inline constexpr Archive kMeshArchive{"dat.003", 10, kMeshKey};
inline constexpr Archive kEffectArchive{"dat.004", 14, kEffectKey};
inline constexpr std::array<Archive, 4> kArchives{kMusicArchive, kTextureArchive, kMeshArchive,
                                                  kEffectArchive};

// The first byte after an archive's directory, where its stored files may begin.
constexpr std::size_t DirectorySize(const Archive& archive)
{
    return archive.entryCount * kEntrySize;
}

// Unscrambles one stored directory byte b with key character k: a byte with its top bit set loses
// it (the key is not used); otherwise the byte is XORed with the key, except that a result of 10
// (line feed) is replaced by the stored byte with its top bit set.
constexpr std::uint8_t UnscrambleByte(std::uint8_t b, char k)
{
    if (b >= 128)
        return static_cast<std::uint8_t>(b - 128);
    const auto x = static_cast<std::uint8_t>(b ^ static_cast<std::uint8_t>(k));
    return x == 10 ? static_cast<std::uint8_t>(b + 128) : x;
}

// Unscrambles a whole 278-byte entry in place with a 278-character key.
inline void UnscrambleEntry(std::uint8_t* entry, const char* key)
{
    for (std::size_t i = 0; i < kEntrySize; ++i)
        entry[i] = UnscrambleByte(entry[i], key[i]);
}

// The inverse for the packer: the stored byte that unscrambles to plain byte p under key character
// k, or nothing when no stored byte does. A line feed is stored as 138; any other byte below 128 as
// p XOR k; a byte of 128 or more only exists as the line-feed replacement 128 + (10 XOR k).
constexpr std::optional<std::uint8_t> ScrambleByte(std::uint8_t p, char k)
{
    const auto key = static_cast<std::uint8_t>(k);
    if (p == 10)
        return std::uint8_t{138};
    if (p < 128)
        return static_cast<std::uint8_t>(p ^ key);
    if (p == 128 + (10 ^ key))
        return static_cast<std::uint8_t>(10 ^ key);
    return std::nullopt;
}

// Scrambles a plain 278-byte entry into stored. Returns an empty text on success, else says which
// byte cannot be stored (stored is then incomplete and must not be written).
inline std::string ScrambleEntry(const std::uint8_t* plain, const char* key, std::uint8_t* stored)
{
    for (std::size_t i = 0; i < kEntrySize; ++i)
    {
        const std::optional<std::uint8_t> b = ScrambleByte(plain[i], key[i]);
        if (!b)
        {
            return "byte " + std::to_string(plain[i]) + " at position " + std::to_string(i) +
                   " of a directory entry cannot be stored scrambled";
        }
        stored[i] = *b;
    }
    return {};
}

// Builds the plain entry for a stored file: the name NUL-padded, the numbers as decimal text
// NUL-padded. Returns an empty text on success, else why the entry cannot be built (a name that
// does not fit with its NUL, or a number with more than 10 digits).
inline std::string MakeEntry(std::string_view name, std::uint64_t offset, std::uint64_t length, Entry& plain)
{
    plain.fill(0);
    if (name.size() >= kNameSize)
        return "name too long for a directory entry: " + std::string(name);
    if (name.find('\0') != std::string_view::npos)
        return "name holds a NUL: " + std::string(name);
    const std::string offsetText = std::to_string(offset);
    const std::string lengthText = std::to_string(length);
    if (offsetText.size() >= kNumberSize || lengthText.size() >= kNumberSize)
    {
        return "offset or length too large for a directory entry: " + std::string(name);
    }
    for (std::size_t i = 0; i < name.size(); ++i)
        plain[kNameOffset + i] = static_cast<std::uint8_t>(name[i]);
    for (std::size_t i = 0; i < offsetText.size(); ++i)
    {
        plain[kDataOffsetOffset + i] = static_cast<std::uint8_t>(offsetText[i]);
    }
    for (std::size_t i = 0; i < lengthText.size(); ++i)
    {
        plain[kDataLengthOffset + i] = static_cast<std::uint8_t>(lengthText[i]);
    }
    return {};
}

// Reads an entry's number field (11 bytes) the way the C library's atol reads text: optional leading
// white space and sign, then decimal digits up to the first non-digit, but never past the field.
// The value is exact in 64 bits (11 digits at most), so the caller can reject negative values and
// values beyond the archive's size.
constexpr std::int64_t ParseNumberField(const std::uint8_t* field)
{
    std::size_t i = 0;
    while (i < kNumberSize && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < kNumberSize && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    std::int64_t value = 0;
    while (i < kNumberSize && field[i] >= '0' && field[i] <= '9')
        value = value * 10 + (field[i++] - '0');
    return negative ? -value : value;
}

// The name of an unscrambled entry when it has its NUL inside the 256-byte field, else nothing.
inline std::optional<std::string_view> EntryName(const std::uint8_t* entry)
{
    for (std::size_t i = 0; i < kNameSize; ++i)
    {
        if (entry[kNameOffset + i] == 0)
        {
            return std::string_view(reinterpret_cast<const char*>(entry + kNameOffset), i);
        }
    }
    return std::nullopt;
}

} // namespace archive
