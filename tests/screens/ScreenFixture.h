// The platform as the front-end screens see it in the game, without a window: the tiny content as
// the installation's archives, the real graphics layer over the recording device, the input owner
// over scripted DirectInput, the effect player over the offline mixer, the music player over the
// fake filter graph, the fake clock, and tracing on so that traces and errors reach the captured
// debugger output.
#pragma once

#include "platform/d3d8/testing.h"
#include "platform/dinput/testing.h"
#include "tests/harness/Harness.h"

#include <memory>
#include <string>
#include <vector>

class CScreen;

namespace d3dtest = d3d8::testing;

class ScreenTest : public harness::CHarnessTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One game frame of a screen as the shell runs it: drawn (the device log then holds just this
    // drawing), then the input read, then its logic run. Both must succeed.
    void RunFrame(CScreen& screen);
    // Only the drawing, inside a scene; the device log then holds just this drawing.
    HRESULT Render(CScreen& screen);
    // Several frames, the clock moving by step milliseconds after each.
    void RunFrames(CScreen& screen, int count, DWORD step = 16);

    // Keys and mouse as the next input read finds them; the cursor moves to (x, y).
    void SetKey(int scanCode, bool down) { m_input->SetKey(scanCode, down); }
    void ReleaseKeys() { m_input->ReleaseAllKeys(); }
    void PointAt(int x, int y);
    void SetButton(bool down) { m_input->SetMouseButton(0, down); }

    // A text drawn since the device log was last cleared.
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

    // Whether a captured debugger line since the last ClearLines holds text.
    bool Logged(const std::string& text) const;
    // The error lines since the last ClearLines ("name: message").
    std::vector<std::string> Errors() const;
    void ClearLines();

    // Effects played since the journal was last cleared: their ids, and whether each went to the
    // voice path.
    std::vector<int> VoiceEffects() const;
    void ClearEffects();

    std::unique_ptr<dinput::testing::ScriptedInput> m_input;
    win32test::FakeClock* m_clock = nullptr;

private:
    std::size_t m_mark = 0;
};
