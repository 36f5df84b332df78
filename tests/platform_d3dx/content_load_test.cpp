// Every texture and mesh of the generated content (the test set, and the full set when it is built)
// loads.
#include "tests/content/ContentFiles.h"
#include "tests/platform_d3dx/ContentLoad.h"
#include "tests/platform_d3dx/D3dxFixture.h"

namespace
{

class ContentLoadTest : public d3dxtest::D3dxTest
{
};

} // namespace

TEST_F(ContentLoadTest, EveryTextureAndMeshLoads)
{
    for (const auto& folder : ContentFolders())
    {
        SCOPED_TRACE(folder.profile);
        const auto textures = d3dxtest::LoadAllTextures(device, folder.path);
        EXPECT_EQ(textures.size(), 34u);
        for (const auto& t : textures)
        {
            EXPECT_EQ(t.result, D3D_OK) << t.name;
            EXPECT_GT(t.width * t.height, 0u) << t.name;
            EXPECT_GE(t.levels, 1u) << t.name;
        }
        const auto meshes = d3dxtest::LoadAllMeshes(device, folder.path);
        EXPECT_EQ(meshes.size(), 10u);
        for (const auto& m : meshes)
        {
            EXPECT_EQ(m.result, D3D_OK) << m.name;
            EXPECT_GE(m.materials, 1u) << m.name;
            EXPECT_GT(m.vertices, 3u) << m.name;
            EXPECT_GE(m.minimum, 3u) << m.name; // a face is left at the coarsest level
            EXPECT_LT(m.minimum, m.vertices) << m.name;
        }
    }
}
