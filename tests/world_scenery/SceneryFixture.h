// Fixture of the scenery and effect tests: the world fixture with the tiny content installed where
// the game's error report and logs may be written, a random sequence of its own, a camera, and
// every scenery resource released before the device goes.
#pragma once

#include "platform/d3dx/d3dx8math.h"
#include "tests/harness/ContentInstall.h"
#include "tests/world_support/WorldFixture.h"

#include <cstring>
#include <string>
#include <vector>

// Releases every shared scenery resource (buffers, meshes, textures) and empties the billboards.
void ReleaseSceneryResources();

class SceneryTest : public WorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The device, with a scene begun and the log cleared.
    void Prepare();
    // Sets the camera: the view transform and the camera state that the scenery reads.
    static void Look(const D3DXVECTOR3& eye, const D3DXVECTOR3& at);
    static bool Reported(const std::string& name, const std::string& message);

private:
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
