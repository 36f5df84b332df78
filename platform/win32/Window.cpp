// Window classes, windows over SDL and a Win32-shaped message queue. Posted messages wait in the queue
// until PeekMessageA takes them; WM_QUIT is answered once the queue holds nothing else. SDL's close
// requests (the window's close event, SDL_QUIT) arrive as posted WM_CLOSE messages.
#include "platform/win32/detail.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/testing.h"
#include "platform/win32/win32.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <strings.h>

namespace
{
struct CWindowClass
{
    std::string name;
    WNDPROC procedure = nullptr;
};

// One window of this process. sdlWindow stays null when SDL windows are switched off; the other
// fields work the same either way.
struct CWindow
{
    HWND handle = nullptr;
    std::string title;
    DWORD style = 0;
    WNDPROC procedure = nullptr;
    SDL_Window* sdlWindow = nullptr;
    bool shown = false;
    // Set before WM_DESTROY is sent. It stops a second destruction, new close requests and
    // dispatch of queued messages while the entry still exists.
    bool destroying = false;
    std::unique_ptr<win32::detail::CAnnouncement> announcement;
};

// A window of another program: seen by EnumWindows, never sent anything.
struct CForeignWindow
{
    std::string title;
    DWORD style = 0;
};

// Keeps an SDL window alive beyond its CWindow. count is the number of outstanding RetainSdlWindow
// calls; windowDestroyed records that the last release must do the destruction.
struct CRetain
{
    int count = 0;
    bool windowDestroyed = false;
};

struct CWindowState
{
    std::vector<CWindowClass> classes;
    ATOM nextAtom = 0xC001;
    // Held through unique_ptr so that a CWindow keeps its address when a procedure creates more
    // windows and the vector grows.
    std::vector<std::unique_ptr<CWindow>> windows; // in creation order
    // Only ever moves forward, even across ResetWindows, so a handle kept from an earlier window
    // does not match a later one.
    std::uintptr_t nextHandle = 0x100;
    std::deque<MSG> queue;
    // Kept as a flag beside the queue, which lets PeekMessageA prefer queued messages however
    // early the quit was posted.
    bool quitPosted = false;
    int quitCode = 0;
    bool useSdl = true;
    bool failClassRegistration = false;
    bool failWindowCreation = false;
    int cursorCount = 0;
    bool cursorSet = true; // the arrow every program starts with
    HCURSOR cursor = nullptr;
    std::map<std::uintptr_t, CForeignWindow> injected;
    std::map<std::uintptr_t, CForeignWindow> announced; // refreshed by every EnumWindows
    std::uintptr_t nextForeignHandle = 0x40000000;
    std::map<SDL_Window*, CRetain> retained;
    std::vector<std::pair<int, win32::SdlEventListener>> listeners;
    int nextListener = 1;
};

CWindowState& State()
{
    static CWindowState state;
    return state;
}

HWND HandleFromValue(std::uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

std::uintptr_t ValueOf(HWND window)
{
    return reinterpret_cast<std::uintptr_t>(window);
}

// Also finds a window that is being destroyed; callers that must not touch one check destroying
// themselves. The pointer is good only until the window is erased from the list.
CWindow* FindOwnWindow(HWND handle)
{
    if (!handle)
        return nullptr;
    for (auto& window : State().windows)
        if (window->handle == handle)
            return window.get();
    return nullptr;
}

const CForeignWindow* FindForeignWindow(HWND handle)
{
    CWindowState& state = State();
    for (const auto* table : {&state.injected, &state.announced})
    {
        const auto found = table->find(ValueOf(handle));
        if (found != table->end())
            return &found->second;
    }
    return nullptr;
}

// The cursor is visible only when one is set and the show count is not negative: a single
// ShowCursor(FALSE) takes 0 to -1 and hides it. Before SDL's video starts the state is merely
// recorded, which is why CreateWindowExA calls this again.
void ApplyCursor()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        const CWindowState& state = State();
        SDL_ShowCursor(state.cursorSet && state.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
}

// Destroys the SDL window at once unless someone retains it. In that case it only leaves a mark,
// and ReleaseSdlWindow finishes the job when the count runs out.
void FreeSdlWindow(SDL_Window* sdlWindow)
{
    if (!sdlWindow)
        return;
    auto retained = State().retained.find(sdlWindow);
    if (retained != State().retained.end())
    {
        retained->second.windowDestroyed = true;
        return;
    }
    SDL_DestroyWindow(sdlWindow);
}

// SDL's video and its OpenGL library stay loaded from the first window to the end of the process
// (SDL would otherwise unload the OpenGL library with every OpenGL window it destroys).
bool StartVideo()
{
    static bool started = false;
    // A failed start leaves started false, so the next window creation tries again. A missing
    // OpenGL library is only reported; video still counts as started.
    if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
    {
        if (SDL_GL_LoadLibrary(nullptr) != 0)
            std::fprintf(stderr, "CreateWindowExA: no OpenGL: %s\n", SDL_GetError());
        started = true;
    }
    return started;
}

void PostToWindow(HWND window, UINT message)
{
    MSG posted{};
    posted.hwnd = window;
    posted.message = message;
    posted.time = GetTickCount();
    State().queue.push_back(posted);
}

// A close request that is already waiting is not posted twice (SDL follows the window's close event
// with SDL_QUIT when the last window closes).
void PostCloseOnce(HWND window)
{
    const auto& queue = State().queue;
    const bool waiting = std::any_of(queue.begin(), queue.end(),
                                     [&](const MSG& m) { return m.hwnd == window && m.message == WM_CLOSE; });
    if (!waiting)
        PostToWindow(window, WM_CLOSE);
}

// Drains SDL's event queue, showing every event to the listeners before translating close
// requests. A listener must not add or remove listeners during the call, because that would change
// the vector being walked.
void PumpSdlEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        for (const auto& listener : State().listeners)
            listener.second(event);
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
        {
            SDL_Window* closed = SDL_GetWindowFromID(event.window.windowID);
            // closed is null if the SDL window no longer exists, and the event then reaches no
            // window.
            for (const auto& window : State().windows)
                if (closed && window->sdlWindow == closed && !window->destroying)
                    PostCloseOnce(window->handle);
        }
        else if (event.type == SDL_QUIT)
        {
            // SDL_QUIT names no window, so each one not already being destroyed gets the request.
            for (const auto& window : State().windows)
                if (!window->destroying)
                    PostCloseOnce(window->handle);
        }
    }
}

// A null window accepts messages for any window, and a filter of 0 to 0 accepts any message.
// Otherwise both ends of the range are included, so equal ends select a single message.
bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && message.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message.message >= filterMin && message.message <= filterMax;
}
} // namespace

// Returns 0 for an incomplete description or a name already registered. Since case is ignored,
// "Main" and "MAIN" count as the same class.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    CWindowState& state = State();
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc ||
        !windowClass->lpszClassName || !*windowClass->lpszClassName || state.failClassRegistration)
        return 0;
    for (const auto& known : state.classes)
        if (strcasecmp(known.name.c_str(), windowClass->lpszClassName) == 0)
            return 0;
    state.classes.push_back({windowClass->lpszClassName, windowClass->lpfnWndProc});
    return state.nextAtom++;
}

// Looks up the class, creates the hidden SDL window if wanted, and only then assigns a handle and
// adds the window to the list. A failure on the way therefore leaves no half-made entry. The
// procedure receives no message during creation.
HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, void*, HINSTANCE, LPVOID)
{
    CWindowState& state = State();
    if (!className || state.failWindowCreation)
        return nullptr;
    const auto windowClass =
        std::find_if(state.classes.begin(), state.classes.end(),
                     [&](const CWindowClass& c) { return strcasecmp(c.name.c_str(), className) == 0; });
    if (windowClass == state.classes.end())
        return nullptr;

    auto window = std::make_unique<CWindow>();
    window->title = windowName ? windowName : "";
    window->style = style & ~WS_VISIBLE; // shown only by ShowWindow
    window->procedure = windowClass->procedure;
    if (state.useSdl)
    {
        if (!StartVideo())
        {
            std::fprintf(stderr, "CreateWindowExA: %s\n", SDL_GetError());
            return nullptr;
        }
        // The default marker and sizes of zero or less fall back to 800 by 600, each dimension on
        // its own.
        const int w = width == CW_USEDEFAULT || width <= 0 ? 800 : width;
        const int h = height == CW_USEDEFAULT || height <= 0 ? 600 : height;
        const int px = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
        const int py = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y; // y goes with x
        window->sdlWindow = SDL_CreateWindow(windowClass->name.c_str(), px, py, w, h,
                                             SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
        if (!window->sdlWindow)
        {
            std::fprintf(stderr, "CreateWindowExA: %s\n", SDL_GetError());
            return nullptr;
        }
        ApplyCursor();
    }
    window->handle = HandleFromValue(state.nextHandle);
    state.nextHandle += 4;
    // Only popups are announced to other copies. A null result is acceptable, and the window then
    // simply has no announcement.
    if (style & WS_POPUP)
        window->announcement = win32::detail::AnnounceWindow(window->title);
    state.windows.push_back(std::move(window));
    return state.windows.back()->handle;
}

// Hides the window, lets its procedure handle WM_DESTROY, then drops its messages and frees it.
// Erasing the entry also ends its announcement, as the CWindow owns that object.
BOOL DestroyWindow(HWND handle)
{
    CWindow* window = FindOwnWindow(handle);
    if (!window)
        return FALSE;
    // Reached when the procedure calls DestroyWindow again while handling WM_DESTROY; answering
    // TRUE here prevents endless recursion.
    if (window->destroying)
        return TRUE;
    window->destroying = true;
    window->shown = false;
    if (window->sdlWindow)
        SDL_HideWindow(window->sdlWindow);
    // The handle stays valid while the procedure handles WM_DESTROY.
    window->procedure(handle, WM_DESTROY, 0, 0);

    CWindowState& state = State();
    // Done after the procedure has run, so messages it posted to its own window during WM_DESTROY
    // go too.
    std::erase_if(state.queue, [&](const MSG& m) { return m.hwnd == handle; });
    // Searched afresh because the procedure may have created or destroyed other windows, which
    // shifts positions in the vector.
    const auto found = std::find_if(state.windows.begin(), state.windows.end(),
                                    [&](const auto& w) { return w->handle == handle; });
    if (found != state.windows.end())
    {
        FreeSdlWindow((*found)->sdlWindow);
        state.windows.erase(found);
    }
    return TRUE;
}

// Returns whether the window was shown before, not whether the call worked. Every command other
// than SW_HIDE simply shows it.
BOOL ShowWindow(HWND handle, int showCommand)
{
    CWindow* window = FindOwnWindow(handle);
    if (!window)
        return FALSE;
    const BOOL wasShown = window->shown ? TRUE : FALSE;
    window->shown = showCommand != SW_HIDE;
    if (window->sdlWindow)
    {
        if (window->shown)
            SDL_ShowWindow(window->sdlWindow);
        else
            SDL_HideWindow(window->sdlWindow);
    }
    return wasShown;
}

// A null cursor hides the pointer whatever the show count is; setting one again reveals it only if
// the count is at least 0.
HCURSOR SetCursor(HCURSOR cursor)
{
    CWindowState& state = State();
    const HCURSOR previous = state.cursor;
    state.cursor = cursor;
    state.cursorSet = cursor != nullptr;
    ApplyCursor();
    return previous;
}

int ShowCursor(BOOL show)
{
    CWindowState& state = State();
    state.cursorCount += show ? 1 : -1;
    ApplyCursor();
    return state.cursorCount;
}

HICON LoadIconA(HINSTANCE, LPCSTR)
{
    // There are no icon resources; the handle only has to be one.
    static int icon;
    return reinterpret_cast<HICON>(&icon);
}

// The handles are just distinct static addresses, one for each index from 0 to 7; they stay the
// same for the whole run and need no release.
HGDIOBJ GetStockObject(int object)
{
    static int objects[8];
    if (object < 0 || object >= static_cast<int>(std::size(objects)))
        return nullptr;
    return reinterpret_cast<HGDIOBJ>(&objects[object]);
}

// Pumps SDL first, so a close request that has just arrived can be returned by this same call.
// Then it takes the oldest queued message that passes the filter, and considers WM_QUIT only if
// none did.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    if (!message)
        return FALSE;
    PumpSdlEvents();
    CWindowState& state = State();
    for (auto queued = state.queue.begin(); queued != state.queue.end(); ++queued)
    {
        if (Matches(*queued, window, filterMin, filterMax))
        {
            *message = *queued;
            // Erasing invalidates the iterator, which is harmless only because the function
            // returns right after.
            if (removeMessage & PM_REMOVE)
                state.queue.erase(queued);
            return TRUE;
        }
    }
    // WM_QUIT belongs to no window, so a call that names one does not receive it. A message range
    // must include it.
    if (state.quitPosted && !window &&
        ((filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax)))
    {
        *message = MSG{};
        message->message = WM_QUIT;
        message->wParam = static_cast<WPARAM>(state.quitCode);
        message->time = GetTickCount();
        // When only peeking, the quit stays pending and is reported again by the next matching
        // call.
        if (removeMessage & PM_REMOVE)
            state.quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE; // no character messages are made
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (!message)
        return 0;
    // The window may have gone since the message was taken from the queue, so the handle is looked
    // up again and such a message is dropped.
    CWindow* window = FindOwnWindow(message->hwnd);
    if (!window || window->destroying)
        return 0;
    return window->procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

// Calls the procedure directly, bypassing the queue. Unlike DispatchMessageA, it still reaches a
// window that is in the middle of WM_DESTROY.
LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindow* window = FindOwnWindow(handle);
    if (!window)
        return 0;
    return window->procedure(handle, message, wParam, lParam);
}

// A second call before the quit is taken replaces the exit code; it does not produce a second
// WM_QUIT.
void PostQuitMessage(int exitCode)
{
    State().quitPosted = true;
    State().quitCode = exitCode;
}

// Last step of a close request: the posted WM_CLOSE is dispatched to the procedure, and if that
// passes it on here, the window is destroyed. A procedure that keeps the message to itself keeps
// its window open.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

// Visits own windows in creation order, then injected ones, then those announced by other copies.
// Returns FALSE as soon as the callback does.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM param)
{
    if (!callback)
        return FALSE;
    CWindowState& state = State();
    // Announced windows get new handles on every enumeration, so one remembered from an earlier
    // run is no longer found.
    state.announced.clear();
    for (const std::string& title : win32::detail::AnnouncedWindowTitles())
    {
        state.announced[state.nextForeignHandle] = {title, WS_POPUP | WS_VISIBLE};
        ++state.nextForeignHandle;
    }

    // The callback may create or destroy windows: visit a snapshot, skipping windows gone meanwhile.
    std::vector<HWND> handles;
    for (const auto& window : state.windows)
        handles.push_back(window->handle);
    for (const auto* table : {&state.injected, &state.announced})
        for (const auto& entry : *table)
            handles.push_back(HandleFromValue(entry.first));
    for (HWND handle : handles)
    {
        // A nested EnumWindows in the callback also replaces the announced entries; the old
        // handles left in the snapshot are then skipped here.
        if (!FindOwnWindow(handle) && !FindForeignWindow(handle))
            continue;
        if (!callback(handle, param))
            return FALSE;
    }
    return TRUE;
}

LONG GetWindowLongA(HWND handle, int index)
{
    if (index != GWL_STYLE)
        return 0;
    // WS_VISIBLE is stripped from the stored style at creation and added from the shown flag, so
    // the answer follows ShowWindow.
    if (const CWindow* window = FindOwnWindow(handle))
        return static_cast<LONG>(window->style | (window->shown ? WS_VISIBLE : 0));
    if (const CForeignWindow* foreign = FindForeignWindow(handle))
        return static_cast<LONG>(foreign->style);
    return 0;
}

int GetWindowTextA(HWND handle, LPSTR text, int maxCount)
{
    if (!text || maxCount <= 0)
        return 0;
    const std::string* title = nullptr;
    if (const CWindow* window = FindOwnWindow(handle))
        title = &window->title;
    else if (const CForeignWindow* foreign = FindForeignWindow(handle))
        title = &foreign->title;
    // One place is reserved for the terminating zero: "Brakmoor" with maxCount 5 gives "Brak" and
    // returns 4. An unknown handle gives an empty text and 0.
    const std::size_t length = title ? std::min(title->size(), static_cast<std::size_t>(maxCount - 1)) : 0;
    if (length)
        title->copy(text, length);
    text[length] = '\0';
    return static_cast<int>(length);
}

SDL_Window* win32::SdlWindowOf(HWND handle)
{
    const CWindow* window = FindOwnWindow(handle);
    return window && !window->destroying ? window->sdlWindow : nullptr;
}

// Each non-null result must be matched by one ReleaseSdlWindow. A window already being destroyed
// cannot be retained and gives null.
SDL_Window* win32::RetainSdlWindow(HWND handle)
{
    SDL_Window* sdlWindow = SdlWindowOf(handle);
    if (sdlWindow)
        ++State().retained[sdlWindow].count;
    return sdlWindow;
}

void win32::ReleaseSdlWindow(SDL_Window* sdlWindow)
{
    auto& retained = State().retained;
    const auto found = retained.find(sdlWindow);
    // Pointers that are not retained are ignored, null included.
    if (found == retained.end() || --found->second.count > 0)
        return;
    const bool destroyed = found->second.windowDestroyed;
    // The entry has to go before FreeSdlWindow runs, which would otherwise find it and merely mark
    // the window again.
    retained.erase(found);
    if (destroyed)
        FreeSdlWindow(sdlWindow);
}

// Returns the id that RemoveSdlEventListener needs. Listeners run in the order they were added.
int win32::AddSdlEventListener(SdlEventListener listener)
{
    CWindowState& state = State();
    state.listeners.emplace_back(state.nextListener, std::move(listener));
    return state.nextListener++;
}

void win32::RemoveSdlEventListener(int id)
{
    std::erase_if(State().listeners, [&](const auto& entry) { return entry.first == id; });
}

// Affects only windows created afterwards; existing ones keep what they have.
void win32test::UseSdlWindows(bool useSdl)
{
    State().useSdl = useSdl;
}

void win32test::FailClassRegistration(bool fail)
{
    State().failClassRegistration = fail;
}

void win32test::FailWindowCreation(bool fail)
{
    State().failWindowCreation = fail;
}

bool win32test::IsLiveWindow(HWND window)
{
    return FindOwnWindow(window) != nullptr;
}

bool win32test::IsWindowShown(HWND window)
{
    const CWindow* found = FindOwnWindow(window);
    return found && found->shown;
}

int win32test::CursorShowCount()
{
    return State().cursorCount;
}

// Draws from the same counter as announced windows, so the two tables cannot share a handle. The
// entry lasts until ResetWindows.
HWND win32test::AddForeignWindow(const std::string& title, DWORD style)
{
    CWindowState& state = State();
    const std::uintptr_t handle = state.nextForeignHandle++;
    state.injected[handle] = {title, style};
    return HandleFromValue(handle);
}

// Removes windows without sending WM_DESTROY, so no procedure runs during a reset. The retained
// table, the listeners and the handle counters are left alone; an SDL window still held is
// destroyed by its last release.
void win32::detail::ResetWindows()
{
    CWindowState& state = State();
    while (!state.windows.empty())
    {
        FreeSdlWindow(state.windows.back()->sdlWindow);
        state.windows.pop_back();
    }
    state.classes.clear();
    state.queue.clear();
    state.quitPosted = false;
    state.quitCode = 0;
    state.useSdl = true;
    state.failClassRegistration = false;
    state.failWindowCreation = false;
    state.cursorCount = 0;
    state.cursorSet = true;
    state.cursor = nullptr;
    state.injected.clear();
    state.announced.clear();
}
