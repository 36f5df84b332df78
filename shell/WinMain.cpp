// Placeholder entry until the application shell arrives: starts nothing and exits cleanly.
#include "platform/win32/win32.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
