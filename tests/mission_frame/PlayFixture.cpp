/*
 * Implements the recording sprite and the fixture that puts it in a mission. SetUp and TearDown
 * reset the global input and game state, which would otherwise leak from one test into the next.
 * Field() has to run before AddEnemy, AddObjective or Look, since they work through m_field, which
 * is null until then.
 */
#include "PlayFixture.h"

#include "graphics/Camera.h"
#include "input/MyDInput.h"
#include "mission/PlayerInput.h"
#include "shell/core/GameState.h"
#include "world/CraftClasses.h"

#include <cstring>

HRESULT CRecordingSprite::Begin()
{
    Events.push_back("Begin");
    return S_OK;
}

HRESULT CRecordingSprite::Draw(IDirect3DTexture8* texture, const RECT* source, const D3DXVECTOR2* scaling,
                               const D3DXVECTOR2*, float, const D3DXVECTOR2* translation, D3DCOLOR colour)
{
    Events.push_back("Draw");
    // A null source is stored as an empty rectangle, and the flag tells a missing scaling from a
    // given (1, 1).
    Draws.push_back({texture, source ? *source : RECT{}, scaling != nullptr,
                     scaling ? *scaling : D3DXVECTOR2(1.0f, 1.0f), translation ? *translation : D3DXVECTOR2(),
                     colour});
    // The draw is recorded before its result is chosen, so a failing one is listed too. With
    // FailAt 1 the second draw fails; -1 matches none.
    return static_cast<int>(Draws.size()) - 1 == FailAt ? E_FAIL : S_OK;
}

HRESULT CRecordingSprite::End()
{
    Events.push_back("End");
    return S_OK;
}

void MissionPlayTest::SetUp()
{
    MissionTest::SetUp();
    std::memset(MyDInput.Keyboard.KeyState, 0, sizeof MyDInput.Keyboard.KeyState);
    std::memcpy(MyDInput.KeyboardMap, kDefaultKeyboardMap, sizeof MyDInput.KeyboardMap);
    PlayerInput = PlayerInputState{};
    GameState::EyeCatch = 0;
    GameState::Paused = 0;
    GameState::TimeCounter = 0;
}

void MissionPlayTest::TearDown()
{
    // The sprite is a member of the fixture, so the mission lets go of it before the base class
    // tears down. m_field is null if the test never called Field().
    if (m_field && m_field->HudSprite == &m_sprite)
        m_field->HudSprite = nullptr;
    std::memset(MyDInput.Keyboard.KeyState, 0, sizeof MyDInput.Keyboard.KeyState);
    PlayerInput = PlayerInputState{};
    GameState::EyeCatch = 0;
    GameState::Paused = 0;
    MissionTest::TearDown();
}

CMission& MissionPlayTest::Field()
{
    CMission& mission = Bare();
    m_field = &mission;
    m_player = new CPlayer(TemplatePlayer);
    m_player->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    m_player->Forward = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    mission.AllianceList.Add(m_player);
    mission.Player = m_player;
    mission.Eye = D3DXVECTOR3(0.0f, 40.0f, 160.0f);
    mission.LookAt = D3DXVECTOR3(0.0f, 0.0f, -48.0f);
    // (0, -40, -208) before it is normalised.
    const D3DXVECTOR3 sight = mission.LookAt - mission.Eye;
    D3DXVec3Normalize(&mission.LookDirection, &sight);
    // The mission's own sprite gives up its reference here, before the pointer to it is
    // overwritten.
    if (mission.HudSprite)
        mission.HudSprite->Release();
    mission.HudSprite = &m_sprite;
    // Needs Eye and LookAt, so it comes after both are set.
    Look();
    return mission;
}

CEntity* MissionPlayTest::AddEnemy(const D3DXVECTOR3& position)
{
    CEntity* enemy = new CJyinScout();
    enemy->SetPosition(position);
    m_field->EnemyList.Add(enemy);
    return enemy;
}

MissionObjective* MissionPlayTest::AddObjective(int slot, ObjectiveType type, CEntity* target,
                                                const char* name)
{
    auto* objective = new MissionObjective;
    objective->Type = type;
    objective->Target = target;
    std::snprintf(objective->Name, sizeof objective->Name, "%s", name);
    // Replacing an objective invalidates pointers to the old one; for an empty slot the delete
    // does nothing.
    delete m_field->Objectives[slot];
    m_field->Objectives[slot] = objective;
    return objective;
}

void MissionPlayTest::Look()
{
    SetupProjectionMatrix();
    SetupViewMatrix(m_field->Eye, m_field->LookAt, m_field->Up);
}

void MissionPlayTest::Key(int scanCode, bool down)
{
    MyDInput.Keyboard.KeyState[scanCode] = down ? kKeyDown : 0;
}
