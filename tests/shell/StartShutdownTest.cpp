/*
 * Drives GameInit and GameShutdown over the test backends and checks the order of the start, where
 * it stops when a step fails, and what the shut-down takes down. Each test begins with the
 * presentation screen current but no device and no layer up, so GameInit has to bring them up
 * itself. The test screen's log shows which screen calls were reached, and actions hooked to those
 * calls read the globals in the middle of the start.
 */
#include "GameFixture.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "input/MyDInput.h"
#include "platform/dmusic/testing.h"
#include "screens/SubMenu.h"
#include "shell/Game.h"
#include "shell/ScreenFactory.h"
#include "shell/core/AppState.h"
#include "shell/core/Archive.h"
#include "shell/core/GameState.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
class StartShutdownTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        StartOn(SCREEN_PRESENTATION);
        // The base set-up loaded the menu's panel. Without this release the panel could already be
        // there when the first screen loads, and the order test would prove nothing about
        // GameInit.
        ResetSubMenu();
        ShutdownD3D(); // GameInit makes the device
    }
};

TEST_F(StartShutdownTest, StartUpRunsEveryStepInOrder)
{
    // Input, music, effects and the overlay menu come up before the first screen; the cursor loads
    // after it, before the screen's dynamics.
    std::string upAtScreenLoad;
    // The flags start at the opposite of what is expected, so an action that never runs fails the
    // test.
    bool menuAtScreenLoad = false;
    bool cursorAtScreenLoad = true;
    bool cursorAtScreenDynamics = false;
    m_log.actions["presentation.LoadScreen"] = [&]
    {
        upAtScreenLoad = LayersUp();
        menuAtScreenLoad = SubMenu.Sprite != nullptr;
        cursorAtScreenLoad = MyDInput.CursorSprite != nullptr;
    };
    m_log.actions["presentation.LoadDynamics"] = [&]
    { cursorAtScreenDynamics = MyDInput.CursorSprite != nullptr; };
    ASSERT_EQ(GameInit(), S_OK);
    EXPECT_THAT(m_log.calls, ElementsAre("presentation.LoadScreen", "presentation.LoadDynamics"));
    EXPECT_EQ(upAtScreenLoad, "input music effects");
    EXPECT_TRUE(menuAtScreenLoad);
    EXPECT_FALSE(cursorAtScreenLoad);
    EXPECT_TRUE(cursorAtScreenDynamics);
    EXPECT_EQ(AudioSFX.GetVolume(), 100);
    ASSERT_FALSE(d3dtest::CreateDeviceAttempts().empty());
    // The last attempt is the one GameInit made; the base set-up created a device of its own
    // earlier.
    const D3DPRESENT_PARAMETERS& parameters = d3dtest::CreateDeviceAttempts().back().parameters;
    EXPECT_EQ(parameters.BackBufferWidth, 800u);
    EXPECT_EQ(parameters.BackBufferHeight, 600u);
    EXPECT_FALSE(parameters.Windowed);
    EXPECT_NE(D3DState::Device, nullptr);
}

// The tick count runs from the machine's start, so it may be anywhere, past half its range too:
// ESC works from the first frame all the same.
TEST_F(StartShutdownTest, EscapeWorksFromTheFirstFrameWhereverTheTickCountStands)
{
    // 0x90000000 is 2,415,919,104, above 0x7FFFFFFF, so the same bits read as a signed 32-bit
    // number are negative.
    m_clock->SetTickCount(0x90000000u);
    StartOn(SCREEN_CONFIG);
    ASSERT_EQ(GameInit(), S_OK);
    // The clock moves by just 1 between the start and the key press, so a waiting time counted
    // from the start would swallow the key and fail the test.
    m_clock->Step(1);
    m_input->SetKey(1, true); // ESC
    ASSERT_EQ(GameLogic(), S_OK) << GameState::ErrorText;
    EXPECT_EQ(GameState::OverlayMenuShown, 1);
}

TEST_F(StartShutdownTest, StartUpStopsAtTheFirstFailingStep)
{
    // The music player's start cannot fail: without a graph it only has no music.
    struct Case
    {
        const char* failing; // a screen call, the device, input, effects or the menu's panel
        const char* message;
        const char* layersUp; // what is up when the start stops
    };
    // The rows follow the order of the start, so layersUp grows down the table: a failure of input
    // leaves nothing up, a failure of effects leaves input and music. The screen rows stay last
    // because their failure remains in the log until the next screen row replaces the whole map.
    const Case cases[] = {
        {"CreateDevice", "Device Initialization Failed!", ""},
        {"input", "Initialize DirectInput Failed!", ""},
        {"effects", "Initialize SFX Audio Failed!", "input music"},
        {"panel", "Load SubMenu Screen Failed!", "input music effects"},
        {"presentation.LoadScreen", "Load Initial Screen Failed!", "input music effects"},
        {"presentation.LoadDynamics", "Load Dynamic Elements Failed!", "input music effects"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failing);
        // The shut-down at the end of the previous case deleted the screen, so each case needs a
        // new one.
        StartOn(SCREEN_PRESENTATION);
        GameState::ErrorText[0] = '\0';
        ClearDebuggerLines();
        d3dtest::ClearFailures();
        dmusic::testing::Reset();
        // Released first on purpose: assigning straight away would build the new script while the
        // old one still exists, and the old one's destructor would run last.
        m_input.reset(); // a fresh script, without the last case's failure
        m_input = std::make_unique<dinput::testing::ScriptedInput>();
        const std::string failing = c.failing;
        const bool device = failing == "CreateDevice";
        // The names of screen calls are the ones with a dot, as in "presentation.LoadScreen".
        const bool screen = failing.find('.') != std::string::npos;
        if (device)
            d3dtest::FailCall(c.failing, D3DERR_NOTAVAILABLE);
        else if (failing == "input")
            m_input->FailDirectInputCreate(E_OUTOFMEMORY);
        else if (failing == "effects")
            dmusic::testing::SetFailures({.initAudio = E_FAIL});
        else if (failing == "panel") // the first texture of the start
            d3dtest::FailCall({"CreateTexture", E_OUTOFMEMORY, std::nullopt, std::nullopt, 0, 1});
        else
            m_log.failures = {{c.failing, E_OUTOFMEMORY}};
        // No row expects "?", so a screen row whose action never runs fails below.
        std::string upAtFailure = "?";
        // The log runs the action before it answers with the failure, so this reads the layers at
        // the moment of the failing call. For the other rows the name is never logged and the
        // action stays idle.
        m_log.actions[failing] = [&] { upAtFailure = LayersUp(); };
        EXPECT_TRUE(FAILED(GameInit()));
        if (screen)
        {
            // The failing call is also the last one: after a failed LoadScreen, LoadDynamics is
            // not tried.
            EXPECT_EQ(m_log.calls.back(), c.failing);
            EXPECT_EQ(upAtFailure, c.layersUp);
        }
        else
        {
            // The device, input, effects and panel steps all come before the first screen call, so
            // the log is still empty.
            EXPECT_TRUE(m_log.calls.empty());
            EXPECT_EQ(LayersUp(), c.layersUp);
        }
        ASSERT_FALSE(DebuggerLines().empty());
        // GameInit's own line comes last, after anything the failing layer reported.
        EXPECT_EQ(DebuggerLines().back(), std::string("*ERROR* - GameInit: ") + c.message + "\n");
        if (device)
        {
            // The device layer's own error comes first; the box shows it.
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].caption, "Video Card Does Not Support This Game!");
            EXPECT_EQ(Boxes()[0].text, GameState::ErrorText);
            EXPECT_EQ(Boxes()[0].flags, unsigned(MB_TOPMOST | MB_SETFOREGROUND | MB_ICONERROR));
        }
        else
        {
            EXPECT_TRUE(Boxes().empty());
        }
        GameShutdown(); // as the program does after a failed start
    }
}

TEST_F(StartShutdownTest, NoFirstScreenFailsTheStart)
{
    delete GameState::CurrentScreen;
    GameState::CurrentScreen = nullptr;
    // A null screen ends with the same text as a screen whose LoadScreen fails.
    EXPECT_EQ(GameInit(), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Load Initial Screen Failed!");
}

TEST_F(StartShutdownTest, ExceptionDuringStartUpShutsDownAndFails)
{
    // The log throws from inside LoadScreen. GameInit catches it and shuts the game down itself,
    // unlike a step that returns a failure, which leaves the earlier layers up for the caller to
    // shut down.
    m_log.throwOn = "presentation.LoadScreen";
    EXPECT_EQ(GameInit(), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Game Initialization Error");
    EXPECT_TRUE(GameWasShutDown());
    EXPECT_EQ(D3DState::Device, nullptr);
}

TEST_F(StartShutdownTest, ShutDownRunsEveryStepWhateverFailsAndCanRunAgain)
{
    // Input and audio up, the device gone: the unload fails.
    ASSERT_EQ(MyDInput.Initialize(), S_OK);
    ASSERT_EQ(Audio.InitAudioBGM(), S_OK);
    ASSERT_EQ(AudioSFX.InitializeAudio(100), S_OK);
    ASSERT_EQ(LayersUp(), "input music effects");
    AppState::TraceOn = 1;
    AppState::TraceLevel = 12;
    AppState::TraceFile = std::fopen(InstallPath("debug.log").c_str(), "w");
    // The failed unload is reported as a debugger line; the result is still S_OK.
    EXPECT_EQ(GameShutdown(), S_OK);
    EXPECT_EQ(LayersUp(), "");
    // The screen is deleted without an UnloadDynamics or UnloadScreen call, as the unload failed
    // before reaching it.
    EXPECT_THAT(m_log.calls, ElementsAre("presentation.~"));
    EXPECT_THAT(DebuggerLines(), testing::Contains("*ERROR* - GameShutdown: Unload Game Dynamics Failed!\n"));
    EXPECT_EQ(D3DState::Device, nullptr);
    EXPECT_EQ(GameState::CurrentScreen, nullptr);
    EXPECT_EQ(AppState::TraceFile, nullptr);
    // The closing message is the last line, which shows that the steps after the failed unload
    // were still run.
    EXPECT_EQ(DebuggerLines().back(), "*MESSAGE* - GameShutdown: Leaving GameShutdown!\n");

    m_log.Clear();
    // The second run finds no screen and no layers and must succeed without deleting anything
    // twice.
    EXPECT_EQ(GameShutdown(), S_OK);
    EXPECT_EQ(m_log.Count("presentation.~"), 0);
}

TEST_F(StartShutdownTest, ShutDownLeavesAMusicFileItDidNotWrite)
{
    const std::string path = AppState::InstallFolder + "00000001.tmp";
    {
        // The unnamed stream closes at the end of the statement, so the file is written and no
        // longer held open when the shut-down runs.
        std::ofstream(path) << "not ours";
    }
    EXPECT_EQ(GameShutdown(), S_OK);
    EXPECT_TRUE(std::filesystem::exists(path)) << "a file this run did not write stays";
}
} // namespace
