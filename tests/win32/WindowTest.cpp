/*
 * Follows window messages from their source to the window procedure and on to the quit message.
 * MakeWindow installs a procedure that records each message in g_seen, and the tests compare that
 * record with what PeekMessageA returns and with whether the handle is still live. Most tests need
 * no SDL window; the last two turn on UseSdlWindows before making the window and check the SDL
 * side as well.
 */
#include "platform/win32/sdl_window.h"
#include "platform/win32/testing.h"
#include "platform/win32/win32.h"
#include "tests/harness/Harness.h"
#include "tests/win32/TestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using win32tests::g_seen;
using win32tests::MakeWindow;

class WindowTest : public harness::CHarnessTest
{
protected:
    void SetUp() override
    {
        CHarnessTest::SetUp();
        // The record is a global shared by the tests, so messages from an earlier one would upset
        // the counts.
        g_seen.clear();
    }
};

TEST_F(WindowTest, SendCloseDestroysTheWindowAndPostsQuitBeforeReturning)
{
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);

    SendMessageA(window, WM_CLOSE, 0, 0);

    // The procedure passes WM_CLOSE to DefWindowProcA, which destroys the window, and that sends
    // WM_DESTROY. The count of 2 also shows that making the window recorded nothing.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, WM_CLOSE);
    EXPECT_EQ(g_seen[1].message, WM_DESTROY);
    EXPECT_TRUE(g_seen[1].windowLive) << "the handle is valid while WM_DESTROY is handled";
    EXPECT_FALSE(win32test::IsLiveWindow(window));

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "WM_QUIT is taken once";
}

TEST_F(WindowTest, QuitComesAfterWaitingMessagesAndCarriesItsCode)
{
    HWND window = MakeWindow();
    // Posted before the close request, yet it has to come out after it.
    PostQuitMessage(7);
    // A close request from the system side waits in the queue.
    SDL_Init(SDL_INIT_EVENTS);
    // SDL's quit event carries no window; it arrives as WM_CLOSE addressed to the game's window.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_CLOSE) << "PM_NOREMOVE leaves it waiting";
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_FALSE(TranslateMessage(&message));
    // The whole chain runs inside this call: WM_CLOSE, destruction, WM_DESTROY and then
    // PostQuitMessage(0).
    DispatchMessageA(&message);
    EXPECT_FALSE(win32test::IsLiveWindow(window));

    // WM_DESTROY posted quit code 0 over the earlier 7: the last posted code wins.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
    SDL_Quit();
}

TEST_F(WindowTest, MessagesToADestroyedWindowGoNowhere)
{
    HWND window = MakeWindow();
    ASSERT_TRUE(DestroyWindow(window));
    // Destroying the window sent WM_DESTROY to the procedure, so the record is emptied before
    // checking that nothing more arrives.
    g_seen.clear();
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    // Built by hand, like a message taken from the queue before its window was destroyed.
    MSG stale{};
    stale.hwnd = window;
    stale.message = WM_CLOSE;
    EXPECT_EQ(DispatchMessageA(&stale), 0);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
}

TEST_F(WindowTest, RegistrationAndCreationFailures)
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = win32tests::GameLikeProcedure;
    windowClass.lpszClassName = "Brakmoor Dazu";

    win32test::FailClassRegistration(true);
    EXPECT_EQ(RegisterClassExA(&windowClass), 0);
    win32test::FailClassRegistration(false);
    // The refused attempt must leave nothing behind, or this one would count as a second
    // registration.
    EXPECT_NE(RegisterClassExA(&windowClass), 0);
    EXPECT_EQ(RegisterClassExA(&windowClass), 0) << "a class is registered once";

    EXPECT_EQ(CreateWindowExA(0, "No Such Class", "x", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    // The class exists by now, so the failure below comes from this switch and not from an unknown
    // name.
    win32test::FailWindowCreation(true);
    EXPECT_EQ(CreateWindowExA(0, "Brakmoor Dazu", "x", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
}

TEST_F(WindowTest, StyleVisibilityAndCursor)
{
    HWND window = MakeWindow();
    // MakeWindow asks for WS_VISIBLE, but the bit is not reported until the window is shown.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_POPUP) << "hidden until ShowWindow";
    // ShowWindow returns whether the window was visible before the call, so the first call returns
    // false although it succeeds.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWDEFAULT));
    EXPECT_TRUE(win32test::IsWindowShown(window));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_POPUP | WS_VISIBLE);

    EXPECT_EQ(SetCursor(nullptr), nullptr);
    // Each hide lowers a counter and returns the new value, here from 0 to -1. The cursor is
    // visible while the counter is 0 or more.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(win32test::CursorShowCount(), -1);
    EXPECT_NE(LoadIconA(nullptr, nullptr), nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
}

// The real window under the offscreen driver: hidden, borderless, 800 by 600, titled with the class
// name, able to carry an OpenGL context, and closed through SDL's window event.
TEST_F(WindowTest, SdlWindowCarriesTheGameWindow)
{
    // Must come before MakeWindow, since the SDL window is made together with the game's window.
    win32test::UseSdlWindows(true);
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    SDL_Window* sdlWindow = win32::SdlWindowOf(window);
    ASSERT_NE(sdlWindow, nullptr);
    const Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "Brakmoor Dazu");
    ShowWindow(window, SW_SHOWDEFAULT);
    EXPECT_FALSE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_HIDDEN);

    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    EXPECT_NE(context, nullptr) << SDL_GetError();
    // The context goes first, while the window it was made on still exists.
    if (context)
        SDL_GL_DeleteContext(context);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // The event names its window by id, which ties the close request to this one.
    close.window.windowID = SDL_GetWindowID(sdlWindow);
    SDL_PushEvent(&close);
    bool listenerSawClose = false;
    // Added after the event was pushed and still called, because listeners run when PeekMessageA
    // takes events from SDL. The lambda holds a reference to a local variable, so it has to be
    // removed before the test ends.
    const int listener = win32::AddSdlEventListener(
        [&](const SDL_Event& e)
        { listenerSawClose |= e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE; });
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    win32::RemoveSdlEventListener(listener);
    EXPECT_TRUE(listenerSawClose);
    EXPECT_EQ(message.message, WM_CLOSE);
    DispatchMessageA(&message);
    EXPECT_FALSE(win32test::IsLiveWindow(window));
    EXPECT_EQ(win32::SdlWindowOf(window), nullptr);
}

// An OpenGL context may outlive the window: a retained SDL window survives DestroyWindow.
TEST_F(WindowTest, RetainedSdlWindowOutlivesTheWindow)
{
    win32test::UseSdlWindows(true);
    HWND window = MakeWindow();
    SDL_Window* sdlWindow = win32::RetainSdlWindow(window);
    ASSERT_NE(sdlWindow, nullptr);
    // Taken while the window surely exists. Looking the id up later tells whether SDL still knows
    // the window, without touching a pointer that may be dead.
    const Uint32 id = SDL_GetWindowID(sdlWindow);
    DestroyWindow(window);
    EXPECT_EQ(SDL_GetWindowFromID(id), sdlWindow);
    // Gives up the last hold on the SDL window, which destroys it at this point.
    win32::ReleaseSdlWindow(sdlWindow);
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}
} // namespace
