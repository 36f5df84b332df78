// Fixture of the graphics tests: the recording Direct3D backend (or the OpenGL one for pixel
// tests), the graphics and shell globals reset, and the errors that were reported.
#pragma once

#include "platform/d3d8/testing.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

struct ReportedError
{
    std::string Name;
    std::string Message;
    bool operator==(const ReportedError&) const = default;
};
void PrintTo(const ReportedError& error, std::ostream* out);

// The errors reported since the last ClearErrors, in order (read from the debugger output).
std::vector<ReportedError> ReportedErrors();
// Only their messages.
std::vector<std::string> ReportedMessages();
void ClearErrors();

// A scripted failure of a device call, narrowed by its first arguments when they are given.
d3d8::testing::Failure Refusal(std::string call, HRESULT code, std::optional<DWORD> arg0 = {},
                               std::optional<DWORD> arg1 = {});

// Puts every member of D3DState and CameraState back to its value at process start.
void ResetGraphicsGlobals();

class GraphicsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the game's device: full screen at 800 by 600 on the scripted adapters (the standard
    // one unless a test scripted others). Asserts that it worked and forgets the errors so far.
    void CreateDevice();
    // Opens the scene that draws need; the fixture closes it.
    void BeginScene();
    IDirect3DDevice8* Device() const;
    const d3d8::DeviceState& State() const;
};

// The same over the OpenGL backend, on a window of the offscreen video driver.
class GraphicsPixelTest : public GraphicsTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the game's device for the window, as the game does (full screen, 800 by 600).
    void CreateDevice();
    // The back buffer as 0xAARRGGBB values, top row first.
    d3d8::testing::Image Capture() const;

    HWND m_window = nullptr;
};

// Channels of two colours differ by at most the tolerance (alpha is not compared).
::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 3);
std::uint32_t Rgb(int red, int green, int blue);
