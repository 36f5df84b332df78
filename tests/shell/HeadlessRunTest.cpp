// The whole program headless: WinMain with the real device, input and audio layers over their test
// backends (recording device, scripted input, offline mixer) and the tiny content, from start-up to
// shut-down, with a test screen as the first screen.
#include "GameFixture.h"

#include "graphics/D3DState.h"
#include "platform/dinput/testing.h"
#include "platform/dmusic/testing.h"
#include "platform/win32/entry.h"
#include "shell/Game.h"
#include "shell/ScreenFactory.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "tests/harness/ContentInstall.h"

#include <memory>

namespace
{
class HeadlessRunTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        harness::LinkArchives(BRAKMOOR_TINY_CONTENT_DIR, InstallFolder());
        d3dtest::ResetControls();
        d3dtest::UseBackend(d3dtest::Backend::Recording);
        mixer::testing::UseOfflineOutput();
        dmusic::testing::Reset();
        m_input = std::make_unique<dinput::testing::ScriptedInput>();
        AppState::InstallFolder.clear(); // WinMain finds it
        GameState::CurrentScreen = new CTestScreen(m_log, "first");
    }

    void TearDown() override
    {
        delete GameState::CurrentScreen;
        GameState::CurrentScreen = nullptr;
        m_input.reset();
        mixer::testing::UseDeviceOutput();
        d3dtest::ResetControls();
        ShellFixture::TearDown();
    }

    int Run()
    {
        std::string commandLine;
        return WinMain(win32::ThisModule(), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    }

    CallLog m_log;
    std::unique_ptr<dinput::testing::ScriptedInput> m_input;
};

TEST_F(HeadlessRunTest, StartsRunsFramesAndShutsDown)
{
    int frames = 0;
    m_log.actions["first.RunScreen"] = [&]
    {
        if (++frames == 5)
            CloseGameWindow();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_STREQ(GameState::ErrorText, "");
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(m_log.Count("first.LoadScreen"), 1);
    EXPECT_EQ(m_log.Count("first.LoadDynamics"), 1);
    EXPECT_EQ(m_log.Count("first.RenderScreen"), 5);
    EXPECT_EQ(m_log.Count("first.~"), 1);
    EXPECT_EQ(GameState::CurrentScreen, nullptr);
    EXPECT_EQ(D3DState::Device, nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(HeadlessRunTest, ReturnOnTheErrorDisplayEndsTheRun)
{
    // The first frame fails with RETURN already down; the error display reads the keyboard on its
    // first pass and closes the window.
    m_log.failures = {{"first.RunScreen", E_OUTOFMEMORY}};
    m_log.actions["first.RunScreen"] = [&] { m_input->SetKey(28, true); };
    d3dtest::ClearLog();
    EXPECT_EQ(Run(), 1);
    EXPECT_STREQ(GameState::ErrorText, "Run Screen Failed!");
    EXPECT_EQ(m_log.Count("first.RunScreen"), 1);
    EXPECT_EQ(d3dtest::CallCount("Present"), 2) << "the failed frame and one pass of the error display";
    EXPECT_EQ(D3DState::Device, nullptr);
}
} // namespace
