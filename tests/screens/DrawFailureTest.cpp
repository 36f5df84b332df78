// Each draw, drawing-state step and music step of a screen, failed in turn, is reported under its
// own message and ends the frame or the load there.
#include "ScreenFixture.h"

#include "audio/Audio.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "platform/dshow/testing.h"
#include "screens/Results.h"
#include "screens/SubMenu.h"
#include "shell/ScreenFactory.h"
#include "shell/core/GameState.h"

#include <gmock/gmock.h>

#include <memory>
#include <optional>

using ::testing::ElementsAreArray;

namespace
{
// Stands in the tables where a screen id would, and is never passed to CreateScreen:
// OpenForDrawing makes the menu itself.
constexpr int kMenu = -1; // the overlay menu, over the configuration screen

// The tests share one method: draw a good frame to learn what it does, then repeat it with one
// chosen call failing, and check the result, the last error and how far the frame got.
class DrawFailureTest : public ScreenTest
{
protected:
    // The screen of id (or the menu) made and loaded, then run as far as its frame draws in full.
    std::unique_ptr<CScreen> OpenForDrawing(int id)
    {
        // Both ids name the same screen, so no change of screen is pending while it is drawn.
        GameState::CurrentScreenId = GameState::NextScreenId = id == kMenu ? SCREEN_CONFIG : id;
        std::unique_ptr<CScreen> screen(id == kMenu ? new CSubMenu : CreateScreen(id));
        EXPECT_EQ(screen->LoadScreen(), S_OK);
        // These steps must come before the good frame is recorded. A part that is not yet showing
        // would have no draw to fail, and the list of reports would come out too short.
        if (id == SCREEN_RESULTS)
            m_clock->Step(3001); // the prompt shows
        if (id == SCREEN_CREDITS)
            RunFrames(*screen, 30); // the first page in full
        if (id == SCREEN_PRESENTATION)
            RunFrame(*screen); // the glow queued
        return screen;
    }

    // Fails each draw of a good frame in turn, once; answers what each failed frame reported last
    // ("name: message", the screen's own report after its layers'), or "ignored" when the frame
    // still succeeded.
    std::vector<std::string> ReportOfEachFailedDraw(CScreen& screen)
    {
        EXPECT_EQ(Render(screen), S_OK);
        // A copy, because each render below replaces the device's own record while this list is
        // still being walked.
        const std::vector<d3dtest::Draw> draws = d3dtest::Draws();
        std::vector<std::string> reports;
        for (std::size_t i = 0; i < draws.size(); ++i)
        {
            d3dtest::Failure failure;
            failure.call = draws[i].call;
            // One failure only, so later draws work again. A screen that carries on after the
            // failed draw can then still succeed and be told apart as "ignored".
            failure.times = 1;
            // Failures are counted per call name, so the earlier draws made through the same call
            // have to be let through. With draws by calls A, B, A, the third needs a skip of 1 and
            // the second a skip of 0.
            for (std::size_t before = 0; before < i; ++before)
                failure.skip += draws[before].call == failure.call ? 1 : 0;
            d3dtest::FailCall(failure);
            ClearLines();
            const HRESULT result = Render(screen);
            const std::vector<std::string> errors = Errors();
            // Success is tested first, so a frame that logged an error but still returned success
            // counts as "ignored". "unreported" marks a frame that failed without logging an
            // error.
            reports.push_back(SUCCEEDED(result) ? "ignored" : errors.empty() ? "unreported" : errors.back());
            // Also drops a failure that was never reached, which would otherwise hit a later
            // frame.
            d3dtest::ClearFailures();
        }
        return reports;
    }

    // Every switch a frame makes then reaches the device: the states as a device reset leaves them,
    // on a device that smooths edges, with the fog on as a mission leaves it.
    void UnsettleStates()
    {
        // Switches that would not change a state are held back from the device, so every state has
        // to start out different from what the frame wants. Fog is turned on after the reset, so
        // that it is still on when the frame begins.
        D3DState::Caps.RasterCaps |= D3DPRASTERCAPS_ANTIALIASEDGES;
        ASSERT_EQ(ResetD3DOptions(), S_OK);
        ASSERT_EQ(TurnOnFog(), S_OK);
    }
};

// count copies of text.
std::vector<std::string> Times(int count, const std::string& text)
{
    // The count must not be negative: the cast would turn it into a huge size.
    return std::vector<std::string>(static_cast<std::size_t>(count), text);
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    // Keeps the parts in the order given, which has to be the order of drawing.
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(DrawFailureTest, EachDrawOfAFrameFailsUnderItsOwnMessage)
{
    const std::string config = "CConfig::RenderScreen: ";
    struct Case
    {
        int id; // or kMenu
        std::vector<std::string> reports;
    };
    // One entry for each draw of a good frame, in drawing order, so a row also fixes how many
    // draws there are. The credits have eight: the grid, the six lines of page 1, and one draw for
    // both of its underlines. A message may stand twice in a row when two draws share it, as the
    // score's does.
    const Case cases[] = {
        // The start page's version texts and prompt have no message of their own.
        {SCREEN_SPLASH, Joined({{"CSplash::RenderScreen: Draw Splash Image Failed!"}, Times(3, "ignored")})},
        {SCREEN_CONFIG,
         Joined({{"CConfig::Render: Render Config Grid Failed!"},
                 Times(2, config + "Print Message Failed!"),
                 {config + "Print Dorirerezaz name Failed!",
                  config + "Print Upgrade Message Failed!",
                  config + "Print Beam Cannon Damage Level Failed!",
                  config + "Print Remaining Points Failed!",
                  config + "Print Number of Barrels Failed!",
                  config + "Print Shield Level Failed!",
                  config + "Print Pri Weapon Type Message Failed!",
                  config + "Print Pri Weapon Type Selection Failed!",
                  config + "Print Special Weapon Message Failed!",
                  config + "Print Special Weapon Selection Failed!",
                  config + "Print Score Failed!",
                  config + "Print Select Mission Message Failed!",
                  config + "Print Score Failed!",
                  config + "Print Launch Message Failed!",
                  "CConfig::Render: Render Config Lines Failed!",
                  config + "Print Upgrade Beam Arrow Failed!",
                  config + "Print Downgrade Beam Arrow Failed!",
                  config + "Print Upgrade Barrels Arrow Failed!",
                  config + "Print Downgrade Barrels Arrow Failed!",
                  config + "Print Upgrade Shield Arrow Failed!",
                  config + "Print Downgrade Shield Arrow Failed!",
                  config + "Print Up Pri Wpn Type Arrow Failed!",
                  config + "Print Down Pri Wpn Type Arrow Failed!",
                  config + "Print Next Special Weapon Arrow Failed!",
                  config + "Print Last Special Weapon Arrow Failed!"},
                 Times(3, config + "Print Text Box Failed!"),
                 {config + "Print Ship Image Failed!", config + "Print Left Page Arrow Failed!",
                  config + "Print Right Page Arrow Failed!", config + "Render Mouse Cursor Failed!"}})},
        {SCREEN_RESULTS, Times(8, "CResults::RenderScreen: Print Message Failed!")},
        {SCREEN_CREDITS, Joined({{"CCredits::RenderScreen: Render Credits Grid Failed!"},
                                 Times(6, "CCredits::RenderScreen: Print Message Failed!"),
                                 {"CCredits::RenderScreen: Render Line Failed!"}})},
        {SCREEN_ADVERTISEMENT, {"CAdvertisement::RenderScreen: Draw Advertisement Image Failed!"}},
        // The glow billboard's own draw failure is kept by the billboard batch (graphics).
        {SCREEN_PRESENTATION,
         {"CPresentation::RenderScreen: Draw Company Logo Failed!",
          "CPresentation::RenderScreen: Draw Present Message Failed!",
          "CPresentation::RenderScreen: Render Flyby Mesh Failed!",
          "CPresentation::RenderScreen: Render Exhaust Failed!", "ignored"}},
        {kMenu, Joined({{"CSubMenu::RenderScreen: Darken Screen Failed!",
                         "CSubMenu::RenderScreen: Draw SubMenu Image Failed!"},
                        Times(6, "CSubMenu::RenderScreen: Print Message Failed!"),
                        {"CSubMenu::RenderScreen: Render Mouse Cursor Failed!"}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "screen " << c.id);
        std::unique_ptr<CScreen> screen = OpenForDrawing(c.id);
        // Length and order both count, so adding, removing or moving a draw in a screen means
        // changing its row here.
        EXPECT_THAT(ReportOfEachFailedDraw(*screen), ElementsAreArray(c.reports));
        ASSERT_EQ(screen->UnloadScreen(), S_OK);
    }
}

// Each row picks one device call out of a good frame. The frame is drawn once to find how many
// draws come before that call, then again with the call failing, and must stop at the same point.
TEST_F(DrawFailureTest, EachDrawingStateStepFailsUnderItsOwnMessageAndEndsTheFrame)
{
    constexpr DWORD kTextured = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    constexpr DWORD kColoured = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    constexpr DWORD kBound = 1; // the second argument of SetTexture and SetStreamSource: an object
    constexpr DWORD kUnbound = 0;
    const std::string config = "CConfig::Render: ";
    const std::string credits = "CCredits::RenderScreen: ";
    const std::string intro = "CPresentation::RenderScreen: ";
    const std::string cleared = "Clear Back Buffer Failed!";
    struct Case
    {
        int id;
        const char* call;
        // Left empty, an argument matches any value; "Clear", for instance, is matched by name
        // alone.
        std::optional<DWORD> arg0;
        std::optional<DWORD> arg1;
        // Tells apart calls with equal arguments. The presentation turns blending on twice under
        // the same message: skip 0 picks the first and skip 1 the second.
        int skip; // matching calls of the frame that succeed first
        std::string report;
    };
    // The menu's blending switch after its darkening is left out: the darkening has already set
    // the same blending, so the switch never reaches the device.
    const Case cases[] = {
        {SCREEN_SPLASH, "Clear", {}, {}, 0, "CSplash::RenderScreen: " + cleared},
        {SCREEN_CONFIG, "Clear", {}, {}, 0, "CConfig::RenderScreen: " + cleared},
        {SCREEN_CONFIG, "SetVertexShader", kTextured, {}, 0, config + "Set Vertex Shader Failed!"},
        {SCREEN_CONFIG, "SetTexture", 0, kBound, 0, config + "Set Grid Texture Failed!"},
        {SCREEN_CONFIG, "SetVertexShader", kColoured, {}, 0, config + "Set Vertex Shader Failed!"},
        {SCREEN_CONFIG, "SetTexture", 0, kUnbound, 0, config + "Set No Texture Failed!"},
        {SCREEN_CONFIG, "SetRenderState", D3DRS_EDGEANTIALIAS, TRUE, 0,
         config + "Turn On Edge AntiAliasing Failed!"},
        {SCREEN_CONFIG, "SetRenderState", D3DRS_EDGEANTIALIAS, FALSE, 0,
         config + "Turn Off Edge AntiAliasing Failed!"},
        {SCREEN_RESULTS, "Clear", {}, {}, 0, "CResults::RenderScreen: " + cleared},
        {SCREEN_CREDITS, "Clear", {}, {}, 0, credits + cleared},
        {SCREEN_CREDITS, "SetVertexShader", kTextured, {}, 0, credits + "Set Vertex Shader Failed!"},
        {SCREEN_CREDITS, "SetTexture", 0, kBound, 0, credits + "Set Grid Texture Failed!"},
        {SCREEN_CREDITS, "VertexBuffer::Lock", {}, {}, 0, credits + "Lock Vertex Buffer Failed!"},
        {SCREEN_CREDITS, "VertexBuffer::Unlock", {}, {}, 0, credits + "Unlock Vertex Buffer Failed!"},
        {SCREEN_CREDITS, "SetStreamSource", 0, kBound, 0, credits + "Set Stream Source Failed!"},
        {SCREEN_CREDITS, "SetVertexShader", kColoured, {}, 0, credits + "Set Vertex Shader Failed!"},
        {SCREEN_CREDITS, "SetTexture", 0, kUnbound, 0, credits + "Set No Texture Failed!"},
        {SCREEN_ADVERTISEMENT, "Clear", {}, {}, 0, "CAdvertisement::RenderScreen: " + cleared},
        {SCREEN_PRESENTATION, "Clear", {}, {}, 0, intro + cleared},
        {SCREEN_PRESENTATION, "SetRenderState", D3DRS_ALPHABLENDENABLE, TRUE, 0,
         intro + "Set Alpha Blending Mode Failed!"},
        {SCREEN_PRESENTATION, "SetRenderState", D3DRS_FOGENABLE, FALSE, 1,
         intro + "Turn Off Fog Failed!"}, // the sprite batch turns it off first
        {SCREEN_PRESENTATION, "SetRenderState", D3DRS_ZWRITEENABLE, TRUE, 0,
         intro + "Turn On ZBuffer Writes Failed!"},
        {SCREEN_PRESENTATION, "SetRenderState", D3DRS_LIGHTING, TRUE, 0, intro + "Turn On Lighting Failed!"},
        {SCREEN_PRESENTATION, "SetRenderState", D3DRS_SPECULARENABLE, TRUE, 0,
         intro + "Turn On Specular Failed!"},
        {SCREEN_PRESENTATION, "SetRenderState", D3DRS_ALPHABLENDENABLE, FALSE, 0,
         intro + "Set Alpha Blending Mode Failed!"},
        {SCREEN_PRESENTATION, "SetRenderState", D3DRS_SPECULARENABLE, FALSE, 0,
         intro + "Turn Off Specular Failed!"},
        {SCREEN_PRESENTATION, "SetRenderState", D3DRS_LIGHTING, FALSE, 0,
         intro + "Turn Off Lighting Failed!"},
        {SCREEN_PRESENTATION, "SetRenderState", D3DRS_ZWRITEENABLE, FALSE, 0,
         intro + "Turn Off ZBuffer Writes Failed!"},
        {SCREEN_PRESENTATION, "SetRenderState", D3DRS_ALPHABLENDENABLE, TRUE, 1,
         intro + "Set Alpha Blending Mode Failed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        std::unique_ptr<CScreen> screen = OpenForDrawing(c.id);
        // Without this, a state that already has the wanted value would never be sent, and the
        // call looked for might not appear in the frame.
        UnsettleStates();
        ASSERT_EQ(Render(*screen), S_OK);
        // Where the step comes in a good frame: after how many draws.
        std::optional<std::size_t> drawsBefore;
        std::size_t draws = 0;
        int matched = 0;
        for (const d3dtest::Call& call : d3dtest::Calls())
        {
            // A recorded call that is a draw carries its index among the draws; the others carry
            // SIZE_MAX.
            draws += call.draw != SIZE_MAX ? 1 : 0;
            // Must pick the same call as the failure set below does from the same fields, or the
            // draw count would belong to another step. The size checks come before the indexing
            // because calls differ in how many arguments they have.
            const bool matches = call.name == c.call &&
                                 (!c.arg0 || (call.args.size() > 0 && call.args[0] == *c.arg0)) &&
                                 (!c.arg1 || (call.args.size() > 1 && call.args[1] == *c.arg1));
            // The counter moves only on a match and is compared before it rises: with a skip of 1,
            // the first match compares 0 and goes on, and the second compares 1 and stops.
            if (matches && matched++ == c.skip)
            {
                drawsBefore = draws;
                break;
            }
        }
        // Has to end the test here, as the value is read further down. It also catches a row whose
        // call the screen no longer makes.
        ASSERT_TRUE(drawsBefore.has_value()) << "a good frame makes the call";

        // The good frame left the states as it wanted them, so they are unsettled again to make
        // the second frame send the same calls. This comes before the failure is set, or the
        // reset's own state calls could use it up.
        UnsettleStates();
        // The fields go by position: call, result, the two arguments, skip and times.
        d3dtest::FailCall({c.call, D3DERR_INVALIDCALL, c.arg0, c.arg1, c.skip, 1});
        ClearLines();
        EXPECT_EQ(Render(*screen), D3DERR_INVALIDCALL);
        const std::vector<std::string> errors = Errors();
        EXPECT_EQ(errors.empty() ? "unreported" : errors.back(), c.report);
        // The message alone cannot show where the frame stopped, since several steps share one.
        // The count of draws can.
        EXPECT_EQ(d3dtest::Draws().size(), *drawsBefore) << "nothing is drawn after the failed step";
        // The unload that follows must meet a working device.
        d3dtest::ClearFailures();
        ASSERT_EQ(screen->UnloadScreen(), S_OK);
    }
}

// Covers the order of steps as well as the messages: music before images when loading, the loop
// check before the clear when rendering, and the stop before the images are released when
// unloading.
TEST_F(DrawFailureTest, MusicThatCannotPlayLoopOrStopFailsItsStepUnderItsOwnMessage)
{
    using Graph = dshow::testing::FakeGraphConfig;
    enum class Step
    {
        Load,   // the track cannot be played: the screen's images are not loaded
        Render, // the track cannot be looped: nothing is cleared or drawn
        Unload, // the track cannot be stopped: the screen's images stay loaded
    };
    struct Case
    {
        int id;
        Step step;
        // A pointer to member: it names which of the fake graph's results the row changes, so a
        // single loop can set and restore any of them.
        HRESULT Graph::*call;
        int texture; // one of the images the screen's dynamics load
        std::string report;
    };
    const Case cases[] = {
        {SCREEN_SPLASH, Step::Load, &Graph::run, 0, "CSplash::LoadScreen: Splash BGM Failed!"},
        {SCREEN_SPLASH, Step::Render, &Graph::getCurrentPosition, 0,
         "CSplash::RenderScreen: Splash BGM Failed!"},
        {SCREEN_SPLASH, Step::Unload, &Graph::stop, 0, "CSplash::UnloadScreen: Stop Splash BGM Failed!"},
        {SCREEN_CONFIG, Step::Load, &Graph::run, 104, "CConfig::LoadScreen: Config BGM Failed!"},
        {SCREEN_CONFIG, Step::Render, &Graph::getCurrentPosition, 104,
         "CConfig::RenderScreen: Config BGM Failed!"},
        {SCREEN_CONFIG, Step::Unload, &Graph::stop, 104, "CConfig::UnloadScreen: Stop Config BGM Failed!"},
        {SCREEN_CREDITS, Step::Load, &Graph::run, 2, "CCredits::LoadScreen: Credits BGM Failed!"},
        {SCREEN_CREDITS, Step::Render, &Graph::getCurrentPosition, 2,
         "CCredits::RenderScreen: Credits BGM Failed!"},
        {SCREEN_CREDITS, Step::Unload, &Graph::stop, 2, "CCredits::UnloadScreen: Stop Credits BGM Failed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        GameState::CurrentScreenId = GameState::NextScreenId = c.id;
        std::unique_ptr<CScreen> screen(CreateScreen(c.id));
        // A load under test must start from a screen not yet loaded; the other two steps need a
        // complete, working load first.
        if (c.step != Step::Load)
        {
            ASSERT_EQ(screen->LoadScreen(), S_OK);
        }
        // Set only after that load, so the step under test is the first to meet it. Unlike the
        // device failures above, it lasts until it is put back.
        dshow::testing::Config().*c.call = E_OUTOFMEMORY;
        ClearLines();
        switch (c.step)
        {
        case Step::Load:
            EXPECT_EQ(screen->LoadScreen(), E_OUTOFMEMORY);
            // The image's absence shows that loading gave up at the music and did not go on to the
            // images.
            EXPECT_EQ(TextureManager.GetTexture(c.texture), nullptr);
            break;
        case Step::Render:
            EXPECT_EQ(Render(*screen), E_OUTOFMEMORY);
            // The draw count alone would miss a frame that cleared the back buffer before it gave
            // up.
            EXPECT_EQ(d3dtest::CallCount("Clear"), 0);
            EXPECT_TRUE(d3dtest::Draws().empty());
            break;
        case Step::Unload:
            EXPECT_EQ(screen->UnloadScreen(), E_OUTOFMEMORY);
            // The failed stop must come before any release, so the image is still there
            // afterwards.
            EXPECT_NE(TextureManager.GetTexture(c.texture), nullptr);
            break;
        }
        const std::vector<std::string> errors = Errors();
        EXPECT_EQ(errors.empty() ? "unreported" : errors.back(), c.report);
        // Put back while the screen still exists, so that its destruction at the end of this pass,
        // and the next row's load, find a working graph.
        dshow::testing::Config().*c.call = S_OK;
    }
}
} // namespace
