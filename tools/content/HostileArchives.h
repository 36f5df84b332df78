// Faulty archives for the archive readers' tests, written by `brakmoor-content hostile --out DIR`
// (the build writes them to ${CMAKE_BINARY_DIR}/content/hostile; tests see that folder as
// BRAKMOOR_HOSTILE_CONTENT_DIR). Each case is a folder that can serve as an installation folder:
// it holds all four archives, dat.001 .. dat.004, each with its own key and entry count, built the
// same way. Unless the case says otherwise, entry 0 is kHostileTargetName holding
// kHostileTargetData, and every later entry i is "filler-NN.bin" (NN = i, two digits) holding the
// text "filler NN".
#pragma once

namespace content
{

inline constexpr const char* kHostileTargetName = "target.bin";
inline constexpr const char* kHostileTargetData = "0123456789ABCDEF"; // 16 bytes, no NUL stored

struct HostileCase
{
    const char* folder;
    const char* fault;
};

inline constexpr HostileCase kHostileCases[] = {
    {"valid", "no fault: the baseline every other case differs from"},
    {"unterminated-name",
     "entry 0's name field is 256 'A' with no NUL; kHostileTargetName is entry 1 (a fetch of it succeeds)"},
    {"eleven-digits",
     "the target's offset and length fields are 11 zero-padded digits with no terminator; read inside the "
     "field they give the right offset and 16, so the fetch succeeds"},
    {"huge-length", "the target's length is 99999999999 (beyond 32 bits and the archive)"},
    {"negative-length", "the target's length is -5"},
    {"negative-offset", "the target's offset is -100"},
    {"offset-past-end", "the target's offset lies 1000 bytes past the end of the archive (length 16)"},
    {"length-past-end", "the target's offset is right, its length 1000 runs past the end of the archive"},
    {"empty-length", "the target's length field is empty (all NUL): a length of 0"},
    {"truncated-directory",
     "the archive ends in the middle of entry 2: entries 0 and 1 are filler-00.bin and filler-01.bin, the "
     "target is in no whole entry"},
    {"duplicate-names",
     "entries 0 and 1 are both kHostileTargetName; entry 0 holds kHostileTargetData, entry 1 \"SECOND\" "
     "(the first one wins)"},
    {"wrong-key", "the valid archive's directory scrambled with another archive's key: no name matches"},
};

} // namespace content
