// Runs the asset jobs on worker threads and packs the four archives.
#pragma once

#include <string>

#include "tools/content/Content.h"

namespace content
{

// Generates every asset of the profile and writes dat.001 .. dat.004 into folder (created when
// missing). threads 0: one per core, at most eight.
void GenerateArchives(EProfile profile, const std::string& folder, unsigned threads = 0);

// Writes a PNG sheet of every texture over a checkerboard (so alpha shows), labelled.
void WriteContactSheet(EProfile profile, const std::string& pngPath);

// Writes a PNG sheet of every model drawn with its skin, lit, from ahead, left and above.
void WriteModelSheet(EProfile profile, const std::string& pngPath);

} // namespace content
