/*
 * Shared plumbing for the screens: key tests on the last keyboard state, a pass-through that
 * reports failed results, and traced wrappers around a screen's own LoadDynamics and
 * UnloadDynamics. A failure in either wrapper returns early, without the leaving trace.
 */
#include "screens/ScreenHelpers.h"

#include "graphics/D3DState.h"
#include "input/MyDInput.h"
#include "shell/Screen.h"
#include "shell/Trace.h"

#include <string>

namespace screens
{
bool KeyDown(int scanCode)
{
    // The range test comes first, so a code outside the table reads as not pressed.
    return scanCode >= 0 && scanCode < 256 && (MyDInput.Keyboard.KeyState[scanCode] & kKeyDown) != 0;
}

bool AnyKeyDown()
{
    for (const BYTE state : MyDInput.Keyboard.KeyState)
    {
        if (state & kKeyDown)
            return true;
    }
    return false;
}

HRESULT Checked(HRESULT result, const char* message, const char* name)
{
    if (FAILED(result))
        ReportError(message, name);
    return result;
}

int CentredX(int count, int charWidth)
{
    // On a 640 wide screen, 21 characters of 16 give (640 - 336) / 2 = 152; text wider than the
    // screen gives a negative x.
    return (D3DState::ScreenWidth - count * charWidth) / 2;
}

HRESULT LoadScreenDynamics(CScreen& screen, const char* className, const char* failure)
{
    const std::string name = std::string(className) + "::LoadScreen";
    TraceMessage(("Entering " + name + "!").c_str(), name.c_str(), 1);
    const HRESULT result = Checked(screen.LoadDynamics(), failure, name.c_str());
    if (FAILED(result))
        return result;
    Sleep(150);
    TraceMessage(("Leaving " + name + "!").c_str(), name.c_str(), 0);
    return S_OK;
}

HRESULT UnloadScreenDynamics(CScreen& screen, const char* className, const char* failure)
{
    const std::string name = std::string(className) + "::UnloadScreen";
    TraceMessage(("Entering " + name + "!").c_str(), name.c_str(), 1);
    const HRESULT result = Checked(screen.UnloadDynamics(), failure, name.c_str());
    if (FAILED(result))
        return result;
    TraceMessage(("Leaving " + name + "!").c_str(), name.c_str(), 0);
    return S_OK;
}
} // namespace screens
