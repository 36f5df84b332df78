// The hostile archives carry exactly the fault their case names, in all four archives.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/content/ContentFiles.h"
#include "tools/content/HostileArchives.h"

namespace
{

struct Seen
{
    std::vector<std::uint8_t> file;
    std::vector<archive::Entry> entries; // whole entries only, unscrambled
};

// Unlike Unpack, this passes no judgement on the entries: faulty names and numbers are kept as
// they are, so that the test can look at the fault itself. The loop stops at the first entry the
// file cannot hold completely.
Seen Read(const std::string& folder, const archive::Archive& a)
{
    Seen s{ReadWholeFile(folder + "/" + a.fileName), {}};
    for (std::size_t i = 0; i < a.entryCount && (i + 1) * archive::kEntrySize <= s.file.size(); ++i)
    {
        archive::Entry e;
        std::memcpy(e.data(), s.file.data() + i * archive::kEntrySize, archive::kEntrySize);
        archive::UnscrambleEntry(e.data(), a.key);
        s.entries.push_back(e);
    }
    return s;
}

std::int64_t Offset(const archive::Entry& e)
{
    return archive::ParseNumberField(e.data() + archive::kDataOffsetOffset);
}
std::int64_t Length(const archive::Entry& e)
{
    return archive::ParseNumberField(e.data() + archive::kDataLengthOffset);
}
std::string Name(const archive::Entry& e)
{
    return std::string(archive::EntryName(e.data()).value_or("<none>"));
}

// Gives a marker text for a range outside the file, so a wrong offset or length shows as a failed
// comparison and not as a bad read.
std::string Data(const Seen& s, const archive::Entry& e)
{
    const std::int64_t at = Offset(e), n = Length(e);
    if (at < 0 || n < 0 || at + n > static_cast<std::int64_t>(s.file.size()))
        return "<outside>";
    return std::string(s.file.begin() + at, s.file.begin() + at + n);
}

// A case whose folder has no branch below gets only the entry count and target name checks, so a
// new case needs its own branch.
TEST(HostileArchives, EachCaseHoldsItsFault)
{
    const std::string root = BRAKMOOR_HOSTILE_CONTENT_DIR;
    for (const content::HostileCase& c : content::kHostileCases)
    {
        for (const archive::Archive& a : archive::kArchives)
        {
            SCOPED_TRACE(std::string(c.folder) + "/" + a.fileName);
            const Seen s = Read(root + "/" + c.folder, a);
            const std::string fault = c.folder;
            if (fault == "truncated-directory")
            {
                // Two and a half entries: Read takes entries 0 and 1, then stops because entry 2
                // would need three full sizes.
                EXPECT_EQ(s.file.size(), 2 * archive::kEntrySize + archive::kEntrySize / 2);
                ASSERT_EQ(s.entries.size(), 2u);
                EXPECT_EQ(Name(s.entries[0]), "filler-00.bin");
                EXPECT_EQ(Name(s.entries[1]), "filler-01.bin");
                continue;
            }
            // Fatal, because the checks below index into entries.
            ASSERT_EQ(s.entries.size(), a.entryCount);
            if (fault == "wrong-key")
            {
                // Unscrambling with the archive's regular key must not bring out the target's name
                // in any entry.
                for (const archive::Entry& e : s.entries)
                    EXPECT_NE(Name(e), content::kHostileTargetName);
                continue;
            }
            // In the unterminated-name case entry 0 carries the fault and the intact target
            // follows it at entry 1.
            const archive::Entry& target = s.entries[fault == "unterminated-name" ? 1 : 0];
            EXPECT_EQ(Name(target), content::kHostileTargetName);
            const std::int64_t size = static_cast<std::int64_t>(s.file.size());
            if (fault == "valid" || fault == "unterminated-name" || fault == "eleven-digits")
            {
                EXPECT_EQ(Data(s, target), content::kHostileTargetData);
            }
            if (fault == "unterminated-name")
            {
                EXPECT_FALSE(archive::EntryName(s.entries[0].data()));
            }
            if (fault == "eleven-digits")
            {
                // With digits in every byte from the offset field to the entry's end, no
                // terminator closes the numbers. The data comparison above shows that they still
                // parse to the right place.
                for (std::size_t i = archive::kDataOffsetOffset; i < archive::kEntrySize; ++i)
                    EXPECT_TRUE(target[i] >= '0' && target[i] <= '9') << "byte " << i;
            }
            if (fault == "huge-length")
            {
                // The value does not fit in 32 bits, so it also shows that the field is parsed
                // into something wider.
                EXPECT_EQ(Length(target), 99999999999);
            }
            if (fault == "negative-length")
            {
                EXPECT_EQ(Length(target), -5);
            }
            if (fault == "negative-offset")
            {
                EXPECT_EQ(Offset(target), -100);
            }
            if (fault == "offset-past-end")
            {
                EXPECT_GT(Offset(target), size);
            }
            if (fault == "length-past-end")
            {
                // The start must lie inside the file, which sets this case apart from
                // offset-past-end.
                EXPECT_LT(Offset(target), size);
                EXPECT_GT(Offset(target) + Length(target), size);
            }
            if (fault == "empty-length")
            {
                // The field is all zero bytes, which differs from holding the digit '0'.
                for (std::size_t i = archive::kDataLengthOffset; i < archive::kEntrySize; ++i)
                    EXPECT_EQ(target[i], 0);
            }
            if (fault == "duplicate-names")
            {
                // Both entries share the name but hold different data, so the bytes a lookup
                // returns tell which entry it chose.
                EXPECT_EQ(Name(s.entries[1]), content::kHostileTargetName);
                EXPECT_EQ(Data(s, s.entries[0]), content::kHostileTargetData);
                EXPECT_EQ(Data(s, s.entries[1]), "SECOND");
            }
        }
    }
}

} // namespace
