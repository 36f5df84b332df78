// The frame loop's fixture: the shell fixture plus the fake clock, the real graphics, input and audio
// layers over their test backends (recording device, scripted input, fake filter graph, offline
// mixer), recording stand-ins wired into the overlay menu's hooks and test screens registered for
// every screen id.
#pragma once

#include "ShellFixture.h"

#include "platform/d3d8/testing.h"
#include "platform/dinput/testing.h"
#include "platform/win32/testing.h"
#include "shell/core/Screen.h"
#include "tests/harness/PrintedText.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace d3dtest = d3d8::testing;

// Every call the test screens saw, in order, with failures to answer by name.
struct CallLog
{
    std::vector<std::string> calls;
    std::map<std::string, HRESULT> failures;
    std::string throwOn;
    // Run when the call of their name is made.
    std::map<std::string, std::function<void()>> actions;

    HRESULT Record(const std::string& call)
    {
        calls.push_back(call);
        if (const auto action = actions.find(call); action != actions.end())
            action->second();
        if (call == throwOn)
            throw std::runtime_error(call);
        const auto failure = failures.find(call);
        return failure == failures.end() ? S_OK : failure->second;
    }
    int Count(const std::string& call) const;
    // Forgets the calls seen so far.
    void Clear() { calls.clear(); }
};

// A screen that records its operations as "<name>.<operation>" and is deleted as "<name>.~".
class CTestScreen : public CScreen
{
public:
    CTestScreen(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~CTestScreen() override { m_log.calls.push_back(m_name + ".~"); }
    HRESULT LoadScreen() override { return m_log.Record(m_name + ".LoadScreen"); }
    HRESULT UnloadScreen() override { return m_log.Record(m_name + ".UnloadScreen"); }
    HRESULT LoadDynamics() override { return m_log.Record(m_name + ".LoadDynamics"); }
    HRESULT UnloadDynamics() override { return m_log.Record(m_name + ".UnloadDynamics"); }
    HRESULT HandleInput() override { return m_log.Record(m_name + ".HandleInput"); }
    HRESULT RunScreen() override { return m_log.Record(m_name + ".RunScreen"); }
    HRESULT RenderScreen() override { return m_log.Record(m_name + ".RenderScreen"); }
    HRESULT RenderAndRunScreen() override { return m_log.Record(m_name + ".RenderAndRunScreen"); }

private:
    CallLog& m_log;
    std::string m_name;
};

// The game's overlay menu as the program starts it, its device resources released.
void ResetSubMenu();

class GameFixture : public ShellFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the screen of id current, as if a transition to it had just run.
    void StartOn(int id);
    // Runs GameLogic count times, expecting success.
    void RunFrames(int count);

    // Which of input, music and effects are up, in that order: "input music effects" or fewer.
    static std::string LayersUp();
    // How many times the game shut down: the effect player's shut-down waits 1250 ms for the stopped
    // sounds every time it runs.
    int ShutDowns() const;
    // How many times the input owner looked for a joystick.
    int JoystickProbes() const;

    CallLog m_log;
    win32test::FakeClock* m_clock = nullptr;
    std::unique_ptr<dinput::testing::ScriptedInput> m_input;
    // The texts drawn since the log was last cleared: their lengths, top-left corners and colours.
    using Print = harness::PrintedText;
    std::vector<Print> Prints() const;
};

// The game as its start-up leaves it: input, music and effects up, the title track playing and the
// cursor loaded.
class RunningGameFixture : public GameFixture
{
protected:
    void SetUp() override;
};
