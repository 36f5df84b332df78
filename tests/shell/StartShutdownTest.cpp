#include "GameFixture.h"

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
    }
};

TEST_F(StartShutdownTest, StartUpRunsEveryStepInOrder)
{
    ASSERT_EQ(GameInit(), S_OK);
    EXPECT_THAT(m_log.calls,
                ElementsAre("InitDirect3DDevice 800x600 full screen", "InitializeInput", "InitAudioBGM",
                            "InitializeEffects 100", "menu.LoadScreen", "presentation.LoadScreen",
                            "ResetD3DOptions", "LoadInputDynamics", "LoadFontDynamics", "menu.LoadDynamics",
                            "presentation.LoadDynamics"));
}

TEST_F(StartShutdownTest, StartUpStopsAtTheFirstFailingStep)
{
    struct Case
    {
        const char* failing;
        const char* message;
    };
    const Case cases[] = {
        {"InitDirect3DDevice 800x600 full screen", "Device Initialization Failed!"},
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
        m_log.failures = {{c.failing, E_OUTOFMEMORY}};
        EXPECT_EQ(GameInit(), E_OUTOFMEMORY);
        EXPECT_EQ(m_log.calls.back(), c.failing);
        ASSERT_FALSE(DebuggerLines().empty());
        EXPECT_EQ(DebuggerLines().back(), std::string("*ERROR* - GameInit: ") + c.message + "\n");
        if (c.message == std::string("Device Initialization Failed!"))
        {
            // The device's own error comes first; the box shows it.
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].caption, "Video Card Does Not Support This Game!");
            EXPECT_EQ(Boxes()[0].text, "Device Initialization Failed!");
            EXPECT_EQ(Boxes()[0].flags, unsigned(MB_TOPMOST | MB_SETFOREGROUND | MB_ICONERROR));
        }
        else
        {
            EXPECT_TRUE(Boxes().empty());
        }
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
    EXPECT_EQ(m_log.Count("ShutdownD3D"), 1);
}

TEST_F(StartShutdownTest, ShutDownRunsEveryStepWhateverFailsAndCanRunAgain)
{
    m_log.failures = {{"SetTexture 1000", E_FAIL}, {"ShutdownAudioBGM", E_FAIL}, {"ShutdownEffects", E_FAIL}};
    AppState::TraceOn = 1;
    AppState::TraceLevel = 12;
    AppState::TraceFile = std::fopen(InstallPath("debug.log").c_str(), "w");
    EXPECT_EQ(GameShutdown(), S_OK);
    EXPECT_THAT(m_log.calls, ElementsAre("SetTexture 1000", "ShutdownAudioBGM", "ShutdownEffects",
                                         "ReleaseDirectInput", "presentation.~", "ShutdownD3D"));
    EXPECT_STREQ(GameState::ErrorText, "Set No Texture Failed!");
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
