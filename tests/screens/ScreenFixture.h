// The platform as the front-end screens see it in the game, without a window: the tiny content as
// the installation's archives, the real graphics layer over the recording device, the input owner
// over scripted DirectInput, the effect player over the offline mixer, the music player over the
// fake filter graph, the fake clock (time moves only when a test says so), and tracing on so that
// traces and errors reach the captured debugger output. Frames run in the shell's order.
#pragma once

#include "platform/d3d8/testing.h"
#include "platform/dinput/testing.h"
#include "tests/harness/PrintedText.h"
#include "tests/shell/ShellFixture.h"

#include <memory>
#include <string>
#include <vector>

class CScreen;

namespace d3dtest = d3d8::testing;

// The keys the screen tests press and the colours the menus draw their items in.
namespace screenkeys
{
constexpr int kEscape = 1;
constexpr int kTab = 15;
constexpr int kReturn = 28;
constexpr int kLeftShift = 42;
constexpr int kRightShift = 54;
constexpr D3DCOLOR kCyan = 0xff00ffffu;
constexpr D3DCOLOR kYellow = 0xffffff00u;
constexpr D3DCOLOR kRed = 0xffff0000u;
constexpr D3DCOLOR kGrey = 0xff808080u;
constexpr D3DCOLOR kWhite = 0xffffffffu;
} // namespace screenkeys

class ScreenTest : public ShellFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the screen of id as the shell's screen change does (made by the game's factory and
    // loaded); it becomes m_screen, which the fixture deletes.
    void Open(int id);
    // One game frame of a screen as the shell runs it: drawn (the device log then holds just this
    // drawing), then the input read, then its logic run. Both must succeed.
    void RunFrame(CScreen& screen);
    // One frame of m_screen.
    void Frame();
    // Only the drawing, inside a scene; the device log then holds just this drawing.
    HRESULT Render(CScreen& screen);
    // Several frames, the clock moving by step milliseconds after each.
    void RunFrames(CScreen& screen, int count, DWORD step = 16);

    // Keys and mouse as the next input read finds them; the cursor moves to (x, y).
    void SetKey(int scanCode, bool down) { m_input->SetKey(scanCode, down); }
    void ReleaseKeys() { m_input->ReleaseAllKeys(); }
    void PointAt(int x, int y);
    void SetButton(bool down) { m_input->SetMouseButton(0, down); }
    // A frame of m_screen with the key held, then one with it released.
    void Tap(int code);

    // A text drawn since the device log was last cleared, and the face it was drawn in.
    struct Text
    {
        std::string text;
        int x;
        int y;
        D3DCOLOR color;
        bool large; // the 16-pixel face, else the 8-pixel one
        bool operator==(const Text&) const = default;
    };
    std::vector<Text> Texts() const;
    // The texts of the given colour only.
    std::vector<Text> TextsOfColor(D3DCOLOR color) const;
    // The texts without their faces.
    using Print = harness::PrintedText;
    std::vector<Print> Prints() const;
    // Draws made with the texture of id bound on stage 0.
    std::vector<d3dtest::Draw> DrawsWithTexture(int id) const;
    // The screen rectangle, colour and texture rectangle of a screen-space quad draw (sprites).
    struct Quad
    {
        float left, top, right, bottom;
        D3DCOLOR color;
        float u0, v0, u1, v1;
    };
    static Quad QuadOf(const d3dtest::Draw& draw);
    // The sprite draws of a texture: top-left corner of the drawn image (the sprite's half-pixel
    // shift undone) and its colour.
    struct Image
    {
        float x;
        float y;
        D3DCOLOR color;
    };
    std::vector<Image> Images(int textureId) const;

    // Whether a captured debugger line since the last ClearLines holds text; whether name traced
    // exactly message.
    bool Logged(const std::string& text) const;
    bool Traced(const std::string& name, const std::string& message) const;
    // The error lines since the last ClearLines ("name: message"), or only the messages reported
    // under name.
    std::vector<std::string> Errors() const;
    std::vector<std::string> Errors(const std::string& name) const;
    void ClearLines();

    // Effects played on the voice path since the journal was last cleared, by id, and how many
    // times one of them played.
    std::vector<int> VoiceEffects() const;
    int VoicePlays(int id) const;
    void ClearEffects();

    std::unique_ptr<dinput::testing::ScriptedInput> m_input;
    win32test::FakeClock* m_clock = nullptr;
    CScreen* m_screen = nullptr;

private:
    std::size_t m_mark = 0;
};
