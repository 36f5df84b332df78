/*
 * Sets up and clears the state that scenery tests share: install folder, random seed, camera, logs
 * and loaded resources. A test calls Prepare when it needs a device, and TearDown frees the
 * resources whether or not it did.
 */
#include "SceneryFixture.h"

#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/TextureManager.h"
#include "platform/win32/crt.h"
#include "platform/win32/testing.h"
#include "shell/core/AppState.h"
#include "world/Debris.h"
#include "world/Dust.h"
#include "world/Junk.h"
#include "world/Stars.h"

#include <algorithm>

void SceneryTest::SetUp()
{
    WorldTest::SetUp();
    AppState::InstallFolder = m_content.Folder();
    // Must follow WorldTest::SetUp, which sets the seed to 1.
    GameSrand(1234);
}

void ReleaseSceneryResources()
{
    UnloadStarDynamics();
    UnloadDustDynamics();
    UnloadJunkDynamics();
    UnloadDebrisDynamics();
    UnloadBackDebrisDynamics();
    Billboard.ResetAllEntries(1);
    TextureManager.ReleaseAll();
}

void SceneryTest::TearDown()
{
    ReleaseSceneryResources();
    WorldTest::TearDown();
}

void SceneryTest::Prepare()
{
    // A test may call this again: the device is kept and no second scene is begun.
    if (!D3DState::Device)
    {
        CreateDevice();
        BeginScene();
    }
    ClearErrors();
    Look(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    // Comes after Look so that the camera's own calls are not left in the log.
    d3d8::testing::ClearLog();
    ForgetTraces();
}

void SceneryTest::Look(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
{
    SetupViewMatrix(eye, at, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

bool SceneryTest::Reported(const std::string& name, const std::string& message)
{
    const std::vector<ReportedError> errors = ReportedErrors();
    return std::find(errors.begin(), errors.end(), ReportedError{name, message}) != errors.end();
}

D3DXMATRIX MatrixOf(const d3d8::testing::Call& call)
{
    D3DXMATRIX matrix;
    std::memcpy(&matrix, call.data.data(), std::min(call.data.size(), sizeof matrix));
    return matrix;
}
