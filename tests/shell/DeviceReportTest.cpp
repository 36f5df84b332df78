/*
 * Checks the text the game produces about its graphics hardware: the device entry in error.log,
 * the survey of adapters, and the choice ReportError makes between them. Tests fill a
 * DeviceDescription by hand or script adapters in the recording Direct3D backend, then compare the
 * resulting text with the expected lines. What ReportError writes depends on the global D3DState:
 * without a Direct3D object there is no entry, with the object alone the survey, with a device the
 * device entry. Adapters are scripted before the Direct3D object is made, and the globals are put
 * back after each test.
 */
#include "ShellFixture.h"

#include "graphics/D3DState.h"
#include "graphics/DeviceReportWriter.h"
#include "platform/d3d8/testing.h"
#include "shell/core/AppState.h"
#include "shell/core/DeviceReport.h"
#include "shell/core/ErrorLog.h"
#include "shell/core/GameState.h"
#include "shell/core/Trace.h"

#include <filesystem>
#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
namespace d3dtest = d3d8::testing;

namespace
{
class DeviceReportTest : public ShellFixture
{
protected:
    // The tests call Direct3DCreate8 themselves instead of going through the graphics layer, so
    // the report writer has to be registered here by hand. Without it ReportError would have no
    // graphics text to write.
    void SetUp() override
    {
        ShellFixture::SetUp();
        d3dtest::ResetControls();
        d3dtest::UseBackend(d3dtest::Backend::Recording);
        // As the graphics layer does when it makes the Direct3D object.
        SetDeviceReportWriter(WriteGraphicsDeviceReport);
    }
    // Only m_direct3D is released. D3DState::Direct3D is at most a second copy of that pointer, so
    // it is set to null without a Release of its own; releasing both would drop the same reference
    // twice.
    void TearDown() override
    {
        // Still null in tests that never ask for the object, such as those that call
        // WriteDeviceEntry directly.
        if (m_direct3D)
            m_direct3D->Release();
        D3DState::Direct3D = nullptr;
        D3DState::Device = nullptr;
        D3DState::MaxAnisotropy = 1;
        d3dtest::ResetControls();
        ShellFixture::TearDown();
    }

    // Makes the object on the first call and returns the same one afterwards, with no added
    // reference for the caller. The delay lets a test script its adapters first.
    IDirect3D8* Direct3D()
    {
        if (!m_direct3D)
            m_direct3D = Direct3DCreate8(D3D_SDK_VERSION);
        return m_direct3D;
    }

    // The report file without the date and time in front of each entry.
    std::string ReportText()
    {
        // The stamp has the form MM/DD/YY HH:MM:SS and a space, 8 + 1 + 8 + 1 = 18 characters.
        // Only the one at the start of the file is cut, so a test that compares the whole text
        // needs a file with a single entry. Text of 18 characters or fewer comes back whole, which
        // keeps substr within range.
        std::string text = ReadInstallFile("error.log");
        return text.size() > 18 ? text.substr(18) : text;
    }

    // Owned by the fixture. A test that releases it early must set it to null again, or Direct3D()
    // would hand out the released object and TearDown would release it a second time.
    IDirect3D8* m_direct3D = nullptr;
};

TEST_F(DeviceReportTest, DeviceEntryDescribesTheDeviceInUse)
{
    D3DADAPTER_IDENTIFIER8 identifier{};
    // The array is filled to its end with no zero, while the expected entry holds 127 letters. The
    // writer therefore has to stop at its own limit, as a search for the terminator would run past
    // the array.
    std::memset(identifier.Description, 'D', sizeof identifier.Description); // not terminated
    DeviceDescription device;
    device.identifier = &identifier;
    device.swapEffect = D3DSWAPEFFECT_FLIP;
    device.backBufferFormat = D3DFMT_R5G6B5;
    // Both flags together give the single PURE HARDWARE line. The pure flag without hardware
    // processing is a case of its own in the next test.
    device.behaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    device.fullscreenGamma = true;
    device.maxAnisotropy = 8;
    device.magFilter = D3DTEXF_LINEAR;
    device.minFilter = D3DTEXF_ANISOTROPIC;
    device.mipFilter = D3DTEXF_POINT;
    CErrorLog log;
    WriteDeviceEntry(log, "*ERROR* - GameInit: Load Dynamic Elements Failed!\n", device);
    const std::string entry = ReadInstallFile("error.log");
    // MatchesRegex has to match the whole string, so this also proves that the stamp is exactly 18
    // characters long and that the entry proper starts at offset 18.
    EXPECT_THAT(entry.substr(0, 18),
                MatchesRegex("[01][0-9]/[0-3][0-9]/[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] "));
    // The message brings its own newline and the entry adds another, which gives the blank line
    // before the version. A further blank line closes the entry.
    EXPECT_EQ(entry.substr(18), " - *ERROR* - GameInit: Load Dynamic Elements Failed!\n\n"
                                " Program Version: 1.01 Dazu\n " +
                                    std::string(127, 'D') +
                                    "\n"
                                    "  SWAP EFFECT: FLIP\n"
                                    "  RENDER FORMAT: R5G6B5\n"
                                    "  PURE HARDWARE VERTEX PROCESSING\n"
                                    "  FULLSCREEN GAMMA SUPPORTED\n"
                                    "  MAX ANISOTROPY: 8\n"
                                    "  MAGNIFICATION FILTER: LINEAR\n"
                                    "  MINIFICATION FILTER: ANISOTROPIC\n"
                                    "  MIP-MAPPING FILTER: NEAREST POINT\n"
                                    "\n");
}

TEST_F(DeviceReportTest, DeviceEntryNamesEverySetting)
{
    // The lambdas capture nothing, so they convert to plain function pointers and the table needs
    // no std::function.
    struct Case
    {
        void (*set)(DeviceDescription&);
        const char* line;
    };
    // The two leading spaces are part of the match. "  HARDWARE VERTEX PROCESSING" is not found
    // inside "  PURE HARDWARE VERTEX PROCESSING", where a single space stands before HARDWARE, so
    // the plain and the pure case cannot be mistaken for each other.
    const Case cases[] = {
        {[](DeviceDescription& d) { d.swapEffect = D3DSWAPEFFECT_DISCARD; }, "  SWAP EFFECT: DISCARD\n"},
        {[](DeviceDescription& d) { d.swapEffect = D3DSWAPEFFECT_COPY; }, "  SWAP EFFECT: COPY\n"},
        {[](DeviceDescription& d) { d.swapEffect = D3DSWAPEFFECT_COPY_VSYNC; },
         "  SWAP EFFECT: COPY_VSYNC\n"},
        {[](DeviceDescription& d) { d.backBufferFormat = D3DFMT_R8G8B8; }, "  RENDER FORMAT: R8G8B8\n"},
        {[](DeviceDescription& d) { d.backBufferFormat = D3DFMT_X8R8G8B8; }, "  RENDER FORMAT: X8R8G8B8\n"},
        {[](DeviceDescription& d) { d.backBufferFormat = D3DFMT_X1R5G5B5; }, "  RENDER FORMAT: X1R5G5B5\n"},
        {[](DeviceDescription& d) { d.backBufferFormat = D3DFMT_A8R8G8B8; }, "  RENDER FORMAT: ????\n"},
        {[](DeviceDescription& d) { d.behaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING; },
         "  HARDWARE VERTEX PROCESSING\n"},
        {[](DeviceDescription& d) { d.behaviorFlags = D3DCREATE_MIXED_VERTEXPROCESSING; },
         "  MIXED VERTEX PROCESSING\n"},
        {[](DeviceDescription& d) { d.behaviorFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING; },
         "  SOFTWARE VERTEX PROCESSING\n"},
        {[](DeviceDescription& d) { d.behaviorFlags = D3DCREATE_PUREDEVICE; },
         "  UNKNOWN VERTEX PROCESSING\n"},
        {[](DeviceDescription& d) { d.fullscreenGamma = false; }, "  FULLSCREEN GAMMA NOT SUPPORTED\n"},
        {[](DeviceDescription& d) { d.magFilter = D3DTEXF_POINT; },
         "  MAGNIFICATION FILTER: NEAREST POINT\n"},
        {[](DeviceDescription& d) { d.magFilter = D3DTEXF_ANISOTROPIC; },
         "  MAGNIFICATION FILTER: ANISOTROPIC\n"},
        {[](DeviceDescription& d) { d.magFilter = D3DTEXF_NONE; }, "  MAGNIFICATION FILTER: ????\n"},
        {[](DeviceDescription& d) { d.minFilter = D3DTEXF_LINEAR; }, "  MINIFICATION FILTER: LINEAR\n"},
        {[](DeviceDescription& d) { d.minFilter = D3DTEXF_NONE; }, "  MINIFICATION FILTER: ????\n"},
        {[](DeviceDescription& d) { d.mipFilter = D3DTEXF_LINEAR; }, "  MIP-MAPPING FILTER: LINEAR\n"},
        {[](DeviceDescription& d) { d.mipFilter = D3DTEXF_ANISOTROPIC; },
         "  MIP-MAPPING FILTER: ANISOTROPIC\n"},
        {[](DeviceDescription& d) { d.mipFilter = D3DTEXF_NONE; }, "  MIP-MAPPING FILTER: ????\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Each case starts without a file, so a line found below cannot be left over from an
        // earlier case.
        std::filesystem::remove(InstallPath("error.log"));
        DeviceDescription device;
        c.set(device);
        CErrorLog log;
        WriteDeviceEntry(log, "line\n", device);
        EXPECT_THAT(ReadInstallFile("error.log"), HasSubstr(c.line));
    }
}

// Seven scripted adapters each stop the survey at a different point or take another branch in it,
// and the whole text is compared at once. An adapter that fails a step loses its remaining lines,
// but the survey goes on to the next one.
TEST_F(DeviceReportTest, SurveyJudgesEveryAdapterAndMode)
{
    d3dtest::AdapterScript good = d3dtest::StandardAdapter();
    good.description = "Good card";
    good.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    // With no raster capabilities the adapter cannot dither, which is what rejects the 16-bit mode
    // 4 although its format passes the device check.
    good.caps.RasterCaps = 0; // no dithering
    // Mode 0 is the acceptable one. Mode 1 has the right width but height 768, mode 2 the right
    // height but width 640, so both dimensions are seen to be checked. Modes 3 and 4 have the
    // right size and fail on their formats.
    good.modes = {{800, 600, 60, D3DFMT_X8R8G8B8},
                  {800, 768, 60, D3DFMT_X8R8G8B8},
                  {640, 600, 60, D3DFMT_X8R8G8B8},
                  {800, 600, 60, D3DFMT_R5G6B5},
                  {800, 600, 60, D3DFMT_X1R5G5B5}};
    // R5G6B5 is left out of this list on purpose: mode 3 uses it and is reported as one that
    // cannot be created using HAL.
    good.checkDeviceType = {{D3DFMT_X8R8G8B8, D3D_OK}, {D3DFMT_X1R5G5B5, D3D_OK}};

    // The other adapters are copies of the first, so they differ from it just in the fields set
    // here. With DevCaps and Caps3 cleared, the expected text changes from PURE HWVP to SWVP and
    // from DISCARD to COPY_VSYNC.
    d3dtest::AdapterScript software = good;
    software.description = "Software card";
    software.caps.DevCaps = 0;
    software.caps.Caps3 = 0;
    software.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};

    // An adapter whose modes are all rejected still gets its swap effect line, after the line
    // saying that no modes were found.
    d3dtest::AdapterScript noModes = good;
    noModes.description = "Odd card";
    noModes.modes = {{1024, 768, 60, D3DFMT_X8R8G8B8}};

    // When the identifier cannot be read there is no name to print, so this adapter shows up as a
    // single line. The next one has a name but no capabilities, and ends right after the name.
    d3dtest::AdapterScript hidden = good;
    hidden.identifierResult = D3DERR_INVALIDCALL;
    d3dtest::AdapterScript noCaps = good;
    noCaps.description = "No caps";
    noCaps.capsResult = D3DERR_NOTAVAILABLE;
    // Blending is judged before modulation. This adapter ends at the blending line, while the next
    // one passes blending, fails modulation and never gets to its modes.
    d3dtest::AdapterScript noBlend = good;
    noBlend.description = "No blending";
    noBlend.caps.DestBlendCaps = D3DPBLENDCAPS_ONE;
    d3dtest::AdapterScript noModulate = good;
    noModulate.description = "No modulation";
    noModulate.caps.TextureOpCaps = 0;

    d3dtest::ScriptAdapters({good, software, noModes, hidden, noCaps, noBlend, noModulate});
    EXPECT_EQ(AdapterSurveyText(Direct3D()), "\n7 Adapter(s) found:\n"
                                             "\nGood card\n"
                                             "  Basic Alpha Blending supported!\n"
                                             "  Texture Modulation supported!\n"
                                             "  5 Modes in this adapter.\n"
                                             "    Mode 0 potentially acceptable.\n"
                                             "      RENDER FORMAT: X8R8G8B8\n"
                                             "      PURE HWVP\n"
                                             "    Mode 1 rejected due to Resolution!\n"
                                             "    Mode 2 rejected due to Resolution!\n"
                                             "    Can NOT create Mode 3 using HAL!\n"
                                             "    Mode 4 unable to dither non 32-bit format!\n"
                                             "  1 potential modes found for this adapter!\n"
                                             "\n  Adapter should use DISCARD.\n"
                                             "\nSoftware card\n"
                                             "  Basic Alpha Blending supported!\n"
                                             "  Texture Modulation supported!\n"
                                             "  2 Modes in this adapter.\n"
                                             "    Mode 0 potentially acceptable.\n"
                                             "      RENDER FORMAT: X8R8G8B8\n"
                                             "      SWVP\n"
                                             "    Mode 1 rejected due to Resolution!\n"
                                             "  1 potential modes found for this adapter!\n"
                                             "\n  Adapter should use COPY_VSYNC.\n"
                                             "\nOdd card\n"
                                             "  Basic Alpha Blending supported!\n"
                                             "  Texture Modulation supported!\n"
                                             "  1 Modes in this adapter.\n"
                                             "    Mode 0 rejected due to Resolution!\n"
                                             "  No modes found for this adapter!\n"
                                             "\n  Adapter should use DISCARD.\n"
                                             "\n  Could not access adapter information!\n"
                                             "\nNo caps\n  Unable to Access DirectX Capabilities!\n"
                                             "\nNo blending\n  Does NOT support basic Alpha Blending!\n"
                                             "\nNo modulation\n  Basic Alpha Blending supported!\n"
                                             "  Does NOT support Texture Modulation!\n"
                                             "END OF ADAPTERS.\n");
}

TEST_F(DeviceReportTest, SurveyOfNoAdaptersAndOfTooManyModes)
{
    d3dtest::ScriptAdapters({});
    EXPECT_EQ(AdapterSurveyText(Direct3D()), "\nCan Not Find ANY Adapter!END OF ADAPTERS.\n");

    d3dtest::AdapterScript many = d3dtest::StandardAdapter();
    // None of the 400 modes has the accepted size, so each adds a rejection line of about 40
    // characters. That is some 16,000 characters, far more than the survey can hold.
    many.modes.assign(400, D3DDISPLAYMODE{640, 480, 60, D3DFMT_X8R8G8B8});
    d3dtest::ScriptAdapters({many});
    // The object in hand was made while no adapters were scripted. Releasing it and clearing the
    // pointer makes Direct3D() create a new one under the new script.
    m_direct3D->Release();
    m_direct3D = nullptr;
    const std::string survey = AdapterSurveyText(Direct3D());
    EXPECT_EQ(survey.size(), 4095u);
    // Rejection lines take 39 characters for modes 0 to 9 and 40 for modes 10 to 98, which is 3950
    // in all. With more than 100 characters of heading lines before them, mode 98 is the last
    // whose line fits whole into 4095.
    EXPECT_THAT(survey, HasSubstr("Mode 98 rejected due to Resolution!\n"));
    EXPECT_THAT(survey, Not(HasSubstr("END OF ADAPTERS."))) << "what goes past the limit is dropped";
}

// Goes through the three states in which a first error can occur. ErrorText is emptied between
// them, so that the next report counts as a first error again.
TEST_F(DeviceReportTest, FirstErrorWritesWhatExistsOfTheGraphicsAndOnlyOnce)
{
    // Before the Direct3D object: stored, but no entry.
    ReportError("Window Creation Failed!", "WinMain");
    EXPECT_STREQ(GameState::ErrorText, "Window Creation Failed!");
    EXPECT_FALSE(std::filesystem::exists(InstallPath("error.log")));

    // With only the Direct3D object: the survey, without the error line.
    GameState::ErrorText[0] = '\0';
    d3dtest::ScriptAdapters({d3dtest::StandardAdapter()});
    D3DState::Direct3D = Direct3D();
    ReportError("Create Device Failed!", "InitDirect3DDevice");
    // The expected text is made by running the survey again on the same object, so it follows the
    // scripted adapter. The log entry adds one newline to it.
    EXPECT_EQ(ReportText(), AdapterSurveyText(Direct3D()) + "\n");
    EXPECT_THAT(ReportText(), Not(HasSubstr("Create Device Failed!")));

    // With a device: the device entry; a second error adds nothing.
    std::filesystem::remove(InstallPath("error.log"));
    // The old file went as well, because ReportText cuts only the stamp at the front and the check
    // below needs the new entry to come first.
    GameState::ErrorText[0] = '\0';
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 800;
    parameters.BackBufferHeight = 600;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(Direct3D()->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, &device),
              D3D_OK);
    D3DState::Device = device;
    D3DState::MaxAnisotropy = 4;
    ReportError("Render Screen Failed!", "RenderGameFrame");
    // ErrorText is still filled from the report before, so this one must leave the log alone. The
    // check for its second argument, GameLogic, proves that it did.
    ReportError("RenderGameFrame Failed!", "GameLogic");
    EXPECT_THAT(ReportText(),
                ::testing::StartsWith(" - *ERROR* - RenderGameFrame: Render Screen Failed!\n\n"));
    EXPECT_THAT(ReportText(), HasSubstr("  MAX ANISOTROPY: 4\n"));
    EXPECT_THAT(ReportText(), Not(HasSubstr("GameLogic")));
    // The global pointer is cleared before the device goes, so it never points at a released
    // device. TearDown then releases the Direct3D object, after the device made from it.
    D3DState::Device = nullptr;
    device->Release();
}
} // namespace
