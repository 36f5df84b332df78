// The generator makes the same bytes on every run, whatever the number of threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "tests/content/ContentFiles.h"

namespace
{

#ifdef BRAKMOOR_CONTENT_TOOL
TEST(Determinism, AFreshRunRepeatsTheBuildsArchivesByteForByte)
{
    struct Run
    {
        const char* profile;
        const char* built;
        int threads;
    };
    // The thread counts differ between the two runs, so the full profile is also compared after
    // being generated on three threads.
    const Run runs[] = {{"tiny", BRAKMOOR_TINY_CONTENT_DIR, 1}, {"full", BRAKMOOR_FULL_CONTENT_DIR, 3}};
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.profile);
        // The process id and profile keep simultaneous test runs out of each other's folders.
        const std::filesystem::path out =
            std::filesystem::path(testing::TempDir()) /
            ("brakmoor-determinism-" + std::to_string(getpid()) + "-" + run.profile);
        // Leftovers from an earlier process with the same id must not be compared as if they were
        // fresh output.
        std::filesystem::remove_all(out);
        const std::string command = std::string(BRAKMOOR_CONTENT_TOOL) + " generate --profile " +
                                    run.profile + " --threads " + std::to_string(run.threads) + " --out " +
                                    out.string() + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (const archive::Archive& a : archive::kArchives)
        {
            // Compared as a plain bool, so a mismatch prints the archive's name and not both
            // files' bytes.
            EXPECT_TRUE(ReadWholeFile((out / a.fileName).string()) ==
                        ReadWholeFile(std::string(run.built) + "/" + a.fileName))
                << a.fileName << " differs";
        }
        std::filesystem::remove_all(out);
    }
}
#endif

} // namespace
