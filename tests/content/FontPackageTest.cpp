// The content generator names the Debian package of each font it needs, so a machine without one
// is told what to install.
#include "tools/content/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
// The package dpkg says owns the file, or "" when none does.
std::string OwningPackage(const std::string& path)
{
    const std::string command = "dpkg-query -S '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return "";
    std::array<char, 512> line{};
    if (!std::fgets(line.data(), line.size(), pipe.get()))
        return "";
    const std::string text = line.data();
    return text.substr(0, text.find(':'));
}

TEST(FontPackageTest, EachFontTheGeneratorUsesIsNamedWithThePackageThatShipsIt)
{
    const char* fonts[] = {"DejaVuSans.ttf",           "DejaVuSans-Bold.ttf",          "DejaVuSansMono-Bold.ttf",
                           "DejaVuSerif-Bold.ttf",     "DejaVuSansCondensed.ttf",      "DejaVuSansCondensed-Bold.ttf",
                           "DejaVuSerif-Italic.ttf"};
    for (const char* font : fonts)
    {
        SCOPED_TRACE(font);
        EXPECT_EQ(std::string(content::FontPackage(font)), OwningPackage(content::FontFolder() + "/" + font));
    }
}

TEST(FontPackageTest, AMissingFontIsReportedWithItsPackage)
{
    try
    {
        content::CFontFace face("DejaVuSansCondensed-Missing.ttf", 12);
        FAIL() << "a missing font opened";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()), "cannot open the font " + content::FontFolder() +
                                                 "/DejaVuSansCondensed-Missing.ttf (Debian package fonts-dejavu-extra)");
    }
}
} // namespace
