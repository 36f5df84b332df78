/*
 * Prepares the graphics tests and cleans up after them. SetUp resets controls and globals, selects
 * the recording backend and captures debugger output; the test then makes its device, and TearDown
 * closes an open scene, shuts the device down and checks for objects left alive. Errors are not
 * stored but parsed from the captured debugger lines, starting at g_firstLine, which ClearErrors
 * moves forward. The pixel fixture wraps the same steps with the OpenGL backend and a window that
 * has to outlive the device.
 */
#include "GraphicsFixture.h"

#include "graphics/Billboard.h"
#include "graphics/CameraState.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/TextureManager.h"
#include "platform/win32/testing.h"
#include "shell/core/GameState.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace
{
// Debugger lines before this index were written before the last ClearErrors.
std::size_t g_firstLine = 0;
} // namespace

void PrintTo(const ReportedError& error, std::ostream* out)
{
    *out << error.Name << ": " << error.Message;
}

// A line such as "*ERROR* - CreateViewport: Set Viewport Failed!" gives the name from index 10 up
// to the colon at 24, and the message from 26.
std::vector<ReportedError> ReportedErrors()
{
    const std::string tag = "*ERROR* - ";
    std::vector<ReportedError> errors;
    const std::vector<std::string>& lines = win32test::DebugOutput();
    for (std::size_t i = g_firstLine; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        // Searching backwards from position 0 can match only at the start of the line, so a tag
        // further in does not count.
        if (line.rfind(tag, 0) != 0)
            continue;
        // The first ": " after the tag splits the line, so later colons stay in the message.
        const std::size_t colon = line.find(": ", tag.size());
        std::string message = line.substr(colon + 2);
        // Drops one closing newline; newlines inside a message are kept, as in the video memory
        // text.
        if (!message.empty() && message.back() == '\n')
            message.pop_back();
        errors.push_back({line.substr(tag.size(), colon - tag.size()), message});
    }
    return errors;
}

std::vector<std::string> ReportedMessages()
{
    std::vector<std::string> messages;
    for (const ReportedError& error : ReportedErrors())
        messages.push_back(error.Message);
    return messages;
}

void ClearErrors()
{
    g_firstLine = win32test::DebugOutput().size();
    // With an error already stored the shell writes no error report file: the tests read the
    // errors from the debugger output instead, and leave no error.log wherever they run.
    std::snprintf(GameState::ErrorText, sizeof GameState::ErrorText, "%s", "graphics test");
}

d3d8::testing::Failure Refusal(std::string call, HRESULT code, std::optional<DWORD> arg0,
                               std::optional<DWORD> arg1)
{
    d3d8::testing::Failure failure;
    failure.call = std::move(call);
    failure.code = code;
    failure.arg0 = arg0;
    failure.arg1 = arg1;
    return failure;
}

void ResetGraphicsGlobals()
{
    namespace S = D3DState;
    // The pointers are overwritten without a Release, so a live device must have gone through
    // ShutdownD3D first, as TearDown does.
    S::Direct3D = nullptr;
    S::Device = nullptr;
    S::Adapter = 0;
    S::BehaviorFlags = 0;
    S::PresentParameters = {};
    S::Caps = {};
    S::AdapterIdentifier = {};
    S::BackBuffer = nullptr;
    S::ScreenWidth = 0;
    S::ScreenHeight = 0;
    S::FullscreenGamma = 0;
    for (ScreenQuadVertex& vertex : S::ScreenQuad)
        vertex = {};
    S::VertexShader = 0;
    S::AlphaBlending = 0;
    S::ReinforcedBlending = 0;
    S::DestAlphaSupported = 0;
    S::CullingSupported = 0;
    S::BackFaceCulling = 0;
    S::Lighting = 0;
    S::EdgeAntiAliasSupported = 0;
    S::EdgeAntiAliasing = 0;
    S::ZBufferWrites = 0;
    // These are Direct3D's own default sampling states, not all zero like most members here.
    S::MagFilter = D3DTEXF_POINT;
    S::MinFilter = D3DTEXF_POINT;
    S::MipFilter = D3DTEXF_NONE;
    S::MaxAnisotropy = 1;
    S::TextureFiltering = 0;
    S::Fog = 0;
    S::Specular = 0;
    S::ColorShift = {};

    CameraState::Eye = CameraState::LookAt = CameraState::Up = CameraState::ViewDirection = D3DXVECTOR3();
    CameraState::ViewMatrix = CameraState::BillboardMatrix = CameraState::ProjectionMatrix = D3DXMATRIX();
}

void GraphicsTest::SetUp()
{
    d3d8::testing::ResetControls();
    d3d8::testing::UseBackend(d3d8::testing::Backend::Recording);
    win32test::CaptureDebugOutput(true);
    ResetGraphicsGlobals();
    // Comes last, so that lines written during the set-up are not counted as errors of the test.
    ClearErrors();
}

void GraphicsTest::TearDown()
{
    // A test that stops at a failed assertion can leave its scene open. The device is checked
    // first because State needs one.
    if (D3DState::Device && State().inScene)
        D3DState::Device->EndScene();
    // Billboard resources have to go before the device and before the check for live objects.
    Billboard.UnloadDynamics();
    ShutdownD3D();
    EXPECT_EQ(d3d8::testing::LiveObjectReport(), "");
    ResetGraphicsGlobals();
    d3d8::testing::ResetControls();
}

void GraphicsTest::CreateDevice()
{
    // A failed ASSERT leaves only this function; the test body carries on after the call.
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK) << ::testing::PrintToString(ReportedErrors());
    ASSERT_NE(D3DState::Device, nullptr);
    ClearErrors();
    // Tests that look at calls made during creation therefore call InitDirect3DDevice directly.
    d3d8::testing::ClearLog();
}

void GraphicsTest::BeginScene()
{
    ASSERT_EQ(D3DState::Device->BeginScene(), S_OK);
}

IDirect3DDevice8* GraphicsTest::Device() const
{
    return D3DState::Device;
}

const d3d8::DeviceState& GraphicsTest::State() const
{
    return d3d8::testing::StateOf(D3DState::Device);
}

void GraphicsPixelTest::SetUp()
{
    // Runs before the base set-up, which turns on capture and notes the current line count.
    win32test::Reset();
    GraphicsTest::SetUp();
    // Replaces the recording backend chosen by the base set-up, so it has to follow that call and
    // precede the making of the device.
    d3d8::testing::UseBackend(d3d8::testing::Backend::OpenGL);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "graphics test";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    // A popup window has no frame, so its client area is the full 800 by 600 of the back buffer.
    m_window = CreateWindowExA(0, "graphics test", "graphics test", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
}

void GraphicsPixelTest::TearDown()
{
    GraphicsTest::TearDown();
    // GoogleTest runs TearDown even when SetUp failed, so there may be no window. It is destroyed
    // only after the base class has released the device that draws to it.
    if (m_window)
        DestroyWindow(m_window);
    win32test::Reset();
}

// Hides the base function rather than overriding it, as that one is not virtual. Unlike it, this
// one leaves the call log alone.
void GraphicsPixelTest::CreateDevice()
{
    ASSERT_EQ(InitDirect3DDevice(m_window, 800, 600, 0), S_OK) << ::testing::PrintToString(ReportedErrors());
    ClearErrors();
}

d3d8::testing::Image GraphicsPixelTest::Capture() const
{
    return d3d8::testing::ReadBackBuffer(D3DState::Device);
}

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    for (int shift : {16, 8, 0})
    {
        // Converted to int before the subtraction, so the difference can be negative. With a
        // tolerance of 3, 100 against 103 passes and 100 against 104 fails.
        const int a = static_cast<int>((actual >> shift) & 0xff);
        const int e = static_cast<int>((expected >> shift) & 0xff);
        if (std::abs(a - e) > tolerance)
        {
            char text[64];
            std::snprintf(text, sizeof text, "%06x instead of %06x", actual & 0xffffffu,
                          expected & 0xffffffu);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Opaque 0xAARRGGBB: Rgb(200, 100, 60) is 0xffc8643c. Channels must lie in 0 to 255, since they
// are not masked and a larger one would spill into its neighbour.
std::uint32_t Rgb(int red, int green, int blue)
{
    return 0xff000000u | (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) |
           static_cast<std::uint32_t>(blue);
}
