/*
 * Clears state left behind by a test by handing over to the reset functions of seven separate
 * parts.
 */
#include "platform/win32/testing.h"
#include "platform/win32/detail.h"

void win32test::Reset()
{
    win32::detail::ResetWindows();
    win32::detail::ResetAnnouncements();
    win32::detail::ResetClock();
    win32::detail::ResetRegistry();
    win32::detail::ResetLibraryProbe();
    win32::detail::ResetMessageBoxes();
    win32::detail::ResetDebugOutput();
}
