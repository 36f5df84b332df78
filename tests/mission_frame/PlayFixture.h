// Fixture of the mission's frame, input, collision and display tests: a bare mission (device
// resources loaded, empty lists) with a player craft at the origin heading along -z, the camera
// behind it, a sprite stand-in for the display's draws, and the keyboard and input memory cleared.
#pragma once

#include "MissionFixture.h"

#include "input/MyDInput.h"
#include "platform/d3dx/d3dx8.h"
#include "world/Player.h"

#include <string>
#include <vector>

// One draw of the display's sprite.
struct SpriteDraw
{
    IDirect3DTexture8* Texture;
    RECT Source;
    bool Scaled;         // a scaling was given
    D3DXVECTOR2 Scaling; // (1, 1) when none was
    D3DXVECTOR2 Position;
    D3DCOLOR Color;
};

// Records Begin, Draw and End; the draw with index FailAt (from 0) fails.
class CRecordingSprite : public ID3DXSprite
{
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++References; }
    ULONG Release() override { return --References; }
    HRESULT GetDevice(IDirect3DDevice8** device) override
    {
        *device = nullptr;
        return E_FAIL;
    }
    HRESULT Begin() override;
    HRESULT Draw(IDirect3DTexture8* texture, const RECT* source, const D3DXVECTOR2* scaling,
                 const D3DXVECTOR2* centre, float rotation, const D3DXVECTOR2* translation,
                 D3DCOLOR colour) override;
    HRESULT End() override;

    std::vector<std::string> Events; // "Begin", "Draw", "End"
    std::vector<SpriteDraw> Draws;
    int FailAt = -1;
    ULONG References = 1;
};

class MissionPlayTest : public MissionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The bare mission with its player craft; the display draws into m_sprite.
    CMission& Field();
    // A Jyin scout at the position, alive, added to the enemy list.
    CEntity* AddEnemy(const D3DXVECTOR3& position);
    // An objective in the slot with that target.
    MissionObjective* AddObjective(int slot, ObjectiveType type, CEntity* target, const char* name);
    // Sets the view from the mission's camera, as the frame's logic does.
    void Look();
    void Key(int scanCode, bool down);
    void Action(int action, bool down) { Key(kDefaultKeyboardMap[action], down); }

    CMission* m_field = nullptr;
    CPlayer* m_player = nullptr;
    CRecordingSprite m_sprite;
};
