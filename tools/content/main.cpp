// brakmoor-content: generates the game's archives, the hostile test archives and a contact sheet.
//
//   brakmoor-content generate --profile full|tiny --out DIR [--threads N]
//   brakmoor-content hostile --out DIR
//   brakmoor-content contact-sheet [--profile full|tiny] --out FILE.png
//   brakmoor-content model-sheet [--profile full|tiny] --out FILE.png
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/content/Generate.h"
#include "tools/content/Packer.h"

namespace
{

// Returns the exit code as well as printing, so main can end with it directly: 2 marks a bad
// command line, 1 a failed run.
int Usage()
{
    std::fprintf(stderr, "usage: brakmoor-content generate --profile full|tiny --out DIR [--threads N]\n"
                         "       brakmoor-content hostile --out DIR\n"
                         "       brakmoor-content contact-sheet [--profile full|tiny] --out FILE.png\n"
                         "       brakmoor-content model-sheet [--profile full|tiny] --out FILE.png\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    std::string out, profileName = "full";
    // Stays 0 when --threads is absent; of the four commands, generate alone passes it on.
    unsigned threads = 0;
    // Options come as name and value pairs after the command, so i moves by two and the bound i +
    // 1 < argc keeps argv[i + 1] in range.
    for (int i = 2; i + 1 < argc; i += 2)
    {
        if (!std::strcmp(argv[i], "--out"))
        {
            out = argv[i + 1];
        }
        else if (!std::strcmp(argv[i], "--profile"))
        {
            profileName = argv[i + 1];
        }
        else if (!std::strcmp(argv[i], "--threads"))
        {
            threads = static_cast<unsigned>(std::stoul(argv[i + 1]));
        }
        else
        {
            return Usage();
        }
    }
    // Checked for every command, hostile included. A missing --out and an empty one count the
    // same.
    if (out.empty() || (profileName != "full" && profileName != "tiny"))
        return Usage();
    // The name is known to be full or tiny here, so whatever is not tiny is full.
    const content::EProfile profile =
        profileName == "tiny" ? content::EProfile::Tiny : content::EProfile::Full;
    try
    {
        const auto start = std::chrono::steady_clock::now();
        if (command == "generate")
        {
            content::GenerateArchives(profile, out, threads);
        }
        else if (command == "hostile")
        {
            content::WriteHostileArchives(out);
        }
        else if (command == "contact-sheet")
        {
            content::WriteContactSheet(profile, out);
        }
        else if (command == "model-sheet")
        {
            content::WriteModelSheet(profile, out);
        }
        else
        {
            // An unknown command is found only here, after its options were accepted, and leaves
            // before the timing line.
            return Usage();
        }
        // The steady clock does not jump when the system time is changed; 1500 ms prints as 1.5 s.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("brakmoor-content %s %s: %.1f s\n", command.c_str(), out.c_str(), seconds);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "brakmoor-content: %s\n", e.what());
        return 1;
    }
    return 0;
}
