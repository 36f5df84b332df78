/*
 * Uses the address of a static object as a unique, non-null module handle.
 */
#include "platform/win32/win32.h"

namespace
{
struct ModuleTag
{
    int unused = 0;
} g_module;
} // namespace

HINSTANCE win32::ThisModule()
{
    return reinterpret_cast<HINSTANCE>(&g_module);
}
