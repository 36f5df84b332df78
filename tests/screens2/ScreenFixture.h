// The front-end screens over the real layers: the recording device with the fonts and textures of
// the tiny content, scripted input through the input owner, the music player over the fake graph
// and the effect player over the offline mixer, and the fake clock.
#pragma once

#include "tests/shell/ShellFixture.h"

#include "audio/AudioSFX.h"
#include "platform/d3d8/testing.h"
#include "platform/dinput/testing.h"
#include "shell/Screen.h"
#include "tests/harness/PrintedText.h"

#include <memory>
#include <string>
#include <vector>

namespace d3dtest = d3d8::testing;

class ScreenTest : public ShellFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the screen as the game's factory makes it, and loads it.
    void Open(int id);
    // One frame as the shell runs it: input read, the screen drawn, then its logic run.
    void Frame();
    // Moves the cursor to the point (it starts at the screen centre).
    void PointAt(int x, int y);
    // Frames with the key held, then released (one frame each way).
    void Tap(int code);

    // Voice-path plays of the effect since the last ForgetSounds.
    int VoicePlays(SfxId id) const;
    void ForgetSounds();

    // The texts drawn since the device log was cleared.
    using Print = harness::PrintedText;
    std::vector<Print> Prints() const;
    // The sprite draws of a texture since the device log was cleared: top-left corner of the drawn
    // quad (pixel centres undone) and the colour of its first vertex.
    struct Image
    {
        float x;
        float y;
        D3DCOLOR color;
    };
    std::vector<Image> Images(int textureId) const;

    // Error messages reported under name since the last ForgetLines, and whether a trace was written.
    std::vector<std::string> Errors(const std::string& name) const;
    bool Traced(const std::string& name, const std::string& message) const;
    void ForgetLines();

    std::unique_ptr<dinput::testing::ScriptedInput> m_input;
    CScreen* m_screen = nullptr;

private:
    std::size_t m_lineMark = 0;
    std::size_t m_soundMark = 0;
};
