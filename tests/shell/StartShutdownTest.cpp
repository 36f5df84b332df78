#include "GameFixture.h"

#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "shell/AppState.h"
#include "shell/Archive.h"
#include "shell/Game.h"
#include "shell/GameState.h"
#include "shell/ScreenFactory.h"

#include <filesystem>
#include <fstream>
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
        ShutdownD3D(); // GameInit makes the device
    }
};

TEST_F(StartShutdownTest, StartUpRunsEveryStepInOrder)
{
    ASSERT_EQ(GameInit(), S_OK);
    EXPECT_THAT(m_log.calls, ElementsAre("InitializeInput", "InitAudioBGM", "InitializeEffects 100",
                                         "menu.LoadScreen", "presentation.LoadScreen", "LoadInputDynamics",
                                         "menu.LoadDynamics", "presentation.LoadDynamics"));
    ASSERT_FALSE(d3dtest::CreateDeviceAttempts().empty());
    const D3DPRESENT_PARAMETERS& parameters = d3dtest::CreateDeviceAttempts().back().parameters;
    EXPECT_EQ(parameters.BackBufferWidth, 800u);
    EXPECT_EQ(parameters.BackBufferHeight, 600u);
    EXPECT_FALSE(parameters.Windowed);
    EXPECT_NE(D3DState::Device, nullptr);
}

TEST_F(StartShutdownTest, StartUpStopsAtTheFirstFailingStep)
{
    struct Case
    {
        const char* failing;
        const char* message;
    };
    const Case cases[] = {
        {"CreateDevice", "Device Initialization Failed!"},
        {"InitializeInput", "Initialize DirectInput Failed!"},
        {"InitAudioBGM", "Initialize BGM Audio Failed!"},
        {"InitializeEffects 100", "Initialize SFX Audio Failed!"},
        {"menu.LoadScreen", "Load SubMenu Screen Failed!"},
        {"presentation.LoadScreen", "Load Initial Screen Failed!"},
        {"presentation.LoadDynamics", "Load Dynamic Elements Failed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failing);
        StartOn(SCREEN_PRESENTATION);
        GameState::ErrorText[0] = '\0';
        ClearDebuggerLines();
        d3dtest::ClearFailures();
        const bool device = c.failing == std::string("CreateDevice");
        if (device)
            d3dtest::FailCall(c.failing, D3DERR_NOTAVAILABLE);
        else
            m_log.failures = {{c.failing, E_OUTOFMEMORY}};
        EXPECT_TRUE(FAILED(GameInit()));
        if (!device)
        {
            EXPECT_EQ(m_log.calls.back(), c.failing);
        }
        ASSERT_FALSE(DebuggerLines().empty());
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
    EXPECT_EQ(GameInit(), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Load Initial Screen Failed!");
}

TEST_F(StartShutdownTest, ExceptionDuringStartUpShutsDownAndFails)
{
    m_log.throwOn = "InitAudioBGM";
    EXPECT_EQ(GameInit(), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Game Initialization Error");
    EXPECT_TRUE(GameWasShutDown());
    EXPECT_EQ(D3DState::Device, nullptr);
}

TEST_F(StartShutdownTest, ShutDownRunsEveryStepWhateverFailsAndCanRunAgain)
{
    d3dtest::FailCall("SetTexture", E_FAIL);
    m_log.failures = {{"ShutdownAudioBGM", E_FAIL}, {"ShutdownEffects", E_FAIL}};
    AppState::TraceOn = 1;
    AppState::TraceLevel = 12;
    AppState::TraceFile = std::fopen(InstallPath("debug.log").c_str(), "w");
    EXPECT_EQ(GameShutdown(), S_OK);
    EXPECT_THAT(m_log.calls,
                ElementsAre("ShutdownAudioBGM", "ShutdownEffects", "ReleaseDirectInput", "presentation.~"));
    EXPECT_THAT(DebuggerLines(), testing::Contains("*ERROR* - GameShutdown: Unload Game Dynamics Failed!\n"));
    EXPECT_THAT(DebuggerLines(), testing::Contains("*ERROR* - GameShutdown: Shutdown SFX audio Failed!\n"));
    EXPECT_EQ(D3DState::Device, nullptr);
    EXPECT_EQ(GameState::CurrentScreen, nullptr);
    EXPECT_EQ(AppState::TraceFile, nullptr);
    EXPECT_EQ(DebuggerLines().back(), "*MESSAGE* - GameShutdown: Leaving GameShutdown!\n");

    m_log.Clear();
    EXPECT_EQ(GameShutdown(), S_OK);
    EXPECT_EQ(m_log.Count("presentation.~"), 0);
}

TEST_F(StartShutdownTest, ShutDownLeavesAMusicFileItDidNotWrite)
{
    const std::string path = AppState::InstallFolder + "00000001.tmp";
    {
        std::ofstream(path) << "not ours";
    }
    EXPECT_EQ(GameShutdown(), S_OK);
    EXPECT_TRUE(std::filesystem::exists(path)) << "a file this run did not write stays";
}
} // namespace
