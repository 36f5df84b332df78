// The texts the bitmap fonts printed, read back off the recording device's draw log.
#pragma once

#include "platform/d3d8/d3d8.h"

#include <ostream>
#include <string>
#include <vector>

namespace harness
{
// One printed text: its characters (read back from the glyph cells the quads sample), the top-left
// corner of its first character and its colour.
struct PrintedText
{
    std::string text;
    int x;
    int y;
    D3DCOLOR color;
    bool operator==(const PrintedText&) const = default;
};

// How test failures show a printed text.
void PrintTo(const PrintedText& print, std::ostream* out);

// Every text drawn since the log was last cleared, in drawing order. With fonts given, only draws
// with one of them bound to stage 0 count.
std::vector<PrintedText> RecordedPrints(const std::vector<IDirect3DTexture8*>& fonts = {});
} // namespace harness
