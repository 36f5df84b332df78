/*
 * Turns the raw keyboard and mouse state into presses that count for one screen, measures text for
 * layout, and wraps the load and unload of a screen in traces. The press logic rests on a shared
 * table of holds: HoldDownKeys fills it when a screen opens, ForgetReleasedKeys clears it as keys
 * come up, and KeyDown and MenuButtonDown ignore whatever is still in it.
 */
#include "screens/ScreenHelpers.h"

#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "input/MyDInput.h"
#include "shell/core/Screen.h"
#include "shell/core/Trace.h"

#include <cstring>
#include <string>

namespace screens
{
namespace
{
// Keys, and the left mouse button, down when the screen or page opened and not seen up since.
bool g_held[256] = {};
bool g_buttonHeld = false;

bool Down(int scanCode)
{
    return (MyDInput.Keyboard.KeyState[scanCode] & kKeyDown) != 0;
}

bool ButtonDown()
{
    return MyDInput.Mouse.IsButtonDown(0) != 0;
}
} // namespace

bool KeyDown(int scanCode)
{
    // The range is tested first, so a code outside 0..255 answers false without indexing either
    // table.
    return scanCode >= 0 && scanCode < 256 && Down(scanCode) && !g_held[scanCode];
}

bool ShiftDown()
{
    return Down(kLeftShiftKey) || Down(kRightShiftKey);
}

bool AnyKeyDown()
{
    for (int code = 0; code < 256; ++code)
    {
        if (KeyDown(code))
            return true;
    }
    return false;
}

bool MenuButtonDown()
{
    return ButtonDown() && !g_buttonHeld;
}

void HoldDownKeys()
{
    for (int code = 0; code < 256; ++code)
        g_held[code] = Down(code);
    g_buttonHeld = ButtonDown();
}

void ForgetReleasedKeys()
{
    // The AND can clear a hold but never set one: a key pressed after the screen opened stays
    // readable.
    for (int code = 0; code < 256; ++code)
        g_held[code] = g_held[code] && Down(code);
    g_buttonHeld = g_buttonHeld && ButtonDown();
}

int TextWidth(const char* text, Face face)
{
    const int charWidth = face == Face::Large ? GetFastFontCharWidth() : GetSmallFastFontCharWidth();
    return charWidth * static_cast<int>(std::strlen(text));
}

int CentredX(const char* text, Face face)
{
    // Text wider than the screen gives a negative x. Seven 8-pixel characters on a width of 640
    // start at 292.
    return (D3DState::ScreenWidth - TextWidth(text, face)) / 2;
}

int CentredOn(const char* text, Face face, int centre)
{
    return centre - TextWidth(text, face) / 2;
}

HRESULT LoadScreenDynamics(CScreen& screen, const char* className, const char* failure)
{
    const std::string name = std::string(className) + "::LoadScreen";
    TraceMessage(("Entering " + name + "!").c_str(), name.c_str(), 1);
    // A failed load returns before the wait and the leaving trace.
    const HRESULT result = ReportIfFailed(screen.LoadDynamics(), failure, name.c_str());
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
    const HRESULT result = ReportIfFailed(screen.UnloadDynamics(), failure, name.c_str());
    if (FAILED(result))
        return result;
    TraceMessage(("Leaving " + name + "!").c_str(), name.c_str(), 0);
    return S_OK;
}
} // namespace screens
