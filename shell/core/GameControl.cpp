/*
 * SetNextScreen only records a request, while CloseGameWindow acts at once: SendMessageA returns
 * after WM_CLOSE was handled, and then WindowClosed is set.
 */
#include "shell/core/GameControl.h"

#include "shell/core/AppState.h"
#include "shell/core/GameState.h"

int SetNextScreen(int id)
{
    GameState::NextScreenId = id;
    return id;
}

void CloseGameWindow()
{
    SendMessageA(AppState::MainWindow, WM_CLOSE, 0, 0);
    AppState::WindowClosed = 1;
}
