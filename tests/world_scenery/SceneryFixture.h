// Fixture of the scenery and effect tests: the recording device over the tiny content, tracing on
// (the traces read from the debugger output), a fixed random sequence, a camera, and every
// scenery resource released before the device goes.
#pragma once

#include "GraphicsFixture.h"
#include "platform/d3dx/d3dx8math.h"
#include "tests/harness/ContentInstall.h"

#include <cstring>
#include <string>
#include <vector>

// Releases every shared scenery resource (buffers, meshes, textures) and empties the billboards.
void ReleaseSceneryResources();

class SceneryTest : public GraphicsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The device, with a scene begun and the log cleared.
    void Prepare();
    // Sets the camera: the view transform and the camera state that the scenery reads.
    static void Look(const D3DXVECTOR3& eye, const D3DXVECTOR3& at);
    // Trace messages written under name since the last ForgetTraces (or Prepare).
    std::vector<std::string> Traces(const std::string& name) const;
    void ForgetTraces();
    static bool Reported(const std::string& name, const std::string& message);

private:
    std::size_t m_firstTrace = 0;
    // The tiny content, installed where the game's error report and logs may be written.
    harness::CContentInstall m_content{BRAKMOOR_TINY_CONTENT_DIR};
};

// The vertices of a draw as records of type T.
template <typename T> std::vector<T> VerticesOf(const d3d8::testing::Draw& draw)
{
    std::vector<T> vertices(draw.vertices.size() / sizeof(T));
    std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(T));
    return vertices;
}

// The matrix a SetTransform call passed.
D3DXMATRIX MatrixOf(const d3d8::testing::Call& call);

// The colour channels of a packed ARGB value.
constexpr int AlphaOf(D3DCOLOR color)
{
    return static_cast<int>(color >> 24);
}
