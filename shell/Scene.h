// Drawing inside the device's scene.
#pragma once

#include "graphics/D3DState.h"
#include "shell/core/Trace.h"

namespace shell
{
// Begins the scene, runs draw and ends the scene again whatever way draw ends, so a failed draw
// never leaves the device inside a scene. A scene that cannot begin is reported with name and
// nothing is drawn. Answers the first failure.
template <typename Draw> HRESULT DrawInScene(const char* name, Draw draw)
{
    const HRESULT begun = D3DState::Device->BeginScene();
    if (FAILED(begun))
    {
        ReportError("Begin Scene Failed!", name);
        return begun;
    }
    struct SceneEnd
    {
        ~SceneEnd() { D3DState::Device->EndScene(); }
    } end;
    return draw();
}
} // namespace shell
