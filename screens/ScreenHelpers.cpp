#include "screens/ScreenHelpers.h"

#include "graphics/D3DState.h"
#include "input/MyDInput.h"
#include "shell/Trace.h"

namespace screens
{
bool KeyDown(int scanCode)
{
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
    return (D3DState::ScreenWidth - count * charWidth) / 2;
}
} // namespace screens
