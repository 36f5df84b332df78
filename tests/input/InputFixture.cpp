/*
 * Gives an input test a scripted DirectInput and known shell globals, then puts them back to
 * empty. SetUp installs the script before a test makes any device. Logged searches captured
 * debugger lines from m_mark onwards, and ClearLines moves that mark.
 */
#include "InputFixture.h"

#include "graphics/D3DState.h"
#include "input/InputDevices.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"

void InputTest::SetUp()
{
    CHarnessTest::SetUp();
    m_input = std::make_unique<dinput::testing::ScriptedInput>();
    AppState::Instance = win32::ThisModule();
    AppState::MainWindow = reinterpret_cast<HWND>(0x100);
    AppState::TraceOn = 1;
    AppState::TraceDepth = 0;
    GameState::ErrorText[0] = '\0';
    D3DState::ScreenWidth = 800;
    D3DState::ScreenHeight = 600;
    m_mark = 0;
}

void InputTest::TearDown()
{
    // A test may leave its DirectInput object held here; it is released while the scripted input
    // that made it still exists.
    if (DInputInterface)
    {
        DInputInterface->Release();
        DInputInterface = nullptr;
    }
    m_input.reset();
    AppState::Instance = nullptr;
    AppState::MainWindow = nullptr;
    AppState::TraceOn = 0;
    AppState::TraceDepth = 0;
    GameState::ErrorText[0] = '\0';
    D3DState::ScreenWidth = 0;
    D3DState::ScreenHeight = 0;
    CHarnessTest::TearDown();
}

void InputTest::CreateDirectInput()
{
    ASSERT_EQ(DirectInput8Create(AppState::Instance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                 reinterpret_cast<void**>(&DInputInterface), nullptr),
              DI_OK);
}

bool InputTest::Logged(const std::string& text) const
{
    for (std::size_t i = m_mark; i < DebugLines().size(); ++i)
    {
        if (DebugLines()[i].find(text) != std::string::npos)
            return true;
    }
    return false;
}

void InputTest::ClearLines()
{
    // Nothing is erased: with 12 lines captured, Logged next starts at index 12.
    m_mark = DebugLines().size();
}
