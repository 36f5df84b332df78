// The Win32 system interface the game is written against: types, constants and calls, implemented
// over SDL2 and POSIX (real backend) or an injectable test backend (platform/win32/testing.h).
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using BOOL = int;
using CHAR = char;
using WCHAR = char16_t; // 16-bit text, as the game's wide strings need
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;

// Each handle is a pointer to its own struct that this header only declares, so callers can store
// and compare handles but not look inside them. The separate structs let the compiler reject an
// HKEY passed where an HWND is wanted. HMODULE and HINSTANCE share one type and mix freely.
struct HWND__;
struct HINSTANCE__;
struct HKEY__;
struct HICON__;
struct HBRUSH__;
struct HCURSOR__;
struct HGDIOBJ__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HKEY = HKEY__*;
using HICON = HICON__*;
using HBRUSH = HBRUSH__*;
using HCURSOR = HCURSOR__*;
using HGDIOBJ = HGDIOBJ__*;

// BOOL is a plain int and a call may report success with a nonzero value other than 1, so test
// results against FALSE, not TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr std::size_t MAX_PATH = 260;

// Both views share the same eight bytes. LowPart comes first, which fits a little-endian machine:
// LowPart 1 with HighPart 1 reads as QuadPart 4294967297.
union LARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

// By Win32 convention right and bottom lie just outside the area, so {0, 0, 800, 512} covers 800
// columns and 512 rows.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT
{
    LONG x;
    LONG y;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Win32 callers set cbSize to sizeof(WNDCLASSEXA) before registering.
struct WNDCLASSEXA
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

// Window styles, class styles and window-long indices.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;
// The value does not fit a signed int as written; the cast turns it into the lowest int,
// -2147483648, which no real coordinate is likely to equal.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
constexpr int GWL_STYLE = -16;
constexpr int BLACK_BRUSH = 4;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWDEFAULT = 10;

// Messages.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Message boxes.
constexpr UINT MB_OK = 0x00000000u;
constexpr int IDOK = 1;
constexpr UINT MB_ICONERROR = 0x00000010u;
constexpr UINT MB_SETFOREGROUND = 0x00010000u;
constexpr UINT MB_TOPMOST = 0x00040000u;

// Registry.
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD REG_SZ = 1;
// Registry calls return one of these codes, not a BOOL. Success is 0, so a bare truth test would
// read a failure as success.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_CANTREAD = 1012;

// Code pages.
constexpr UINT CP_ACP = 0;

// The program's entry point, defined by the game.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// Windows and messages.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, void* menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
HCURSOR SetCursor(HCURSOR cursor);
// Adds to or subtracts from a display count instead of setting a state, so hides and shows must be
// paired: two hides need two shows.
int ShowCursor(BOOL show);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HGDIOBJ GetStockObject(int object);
// Returns at once whether or not a message is waiting, so a game loop can go on drawing when the
// result is FALSE.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM param);
LONG GetWindowLongA(HWND window, int index);
int GetWindowTextA(HWND window, LPSTR text, int maxCount);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);

// Registry.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, DWORD access, HKEY* result);
// dataSize works both ways: the caller passes the buffer's capacity in bytes and gets back the
// size of the value. It has to be set again before the variable is used for another query.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegCloseKey(HKEY key);

// Modules. The one probe the game makes loads nothing: it answers whether the platform can start.
HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);

// Time.
DWORD GetTickCount();
// Counts mean nothing alone: divide the difference of two reads by the frequency to get seconds.
// At 1000000000 counts per second, a difference of 16000000 is 0.016 seconds.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);

// Debugger output and text conversion.
void OutputDebugStringA(LPCSTR text);
// wideLength counts 16-bit units, not bytes, so pass the number of array elements and not sizeof
// the array.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int wideLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR text, int length,
                        LPCSTR defaultChar, BOOL* usedDefault);

// Files.
BOOL DeleteFileA(LPCSTR fileName);

namespace win32
{
// The module handle of this process, handed to WinMain.
HINSTANCE ThisModule();
} // namespace win32
