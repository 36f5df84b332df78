// The player's craft: besides its primary beam weapon it carries the homing weapon (HLW), which
// fires at the craft the player has locked, and the beam-pod launcher. Two flags raised by the
// input fire the HLW and launch a pod. It is never stunned. One template player lives for the whole
// run; the front end sets up its loadout and every mission flies a copy of it. In the attract demo
// the craft flies itself with the craft decision logic and locks and fires its HLW on its own.
#pragma once

#include "world/Entity.h"
#include "world/Pod.h"
#include "world/Weapon.h"

#include <cstddef>
#include <cstdint>

constexpr std::uint32_t kDisplayReady = 0xC000FF00;    // green
constexpr std::uint32_t kDisplayNotReady = 0xC0FF2000; // red

class CPlayer : public CEntity
{
public:
    CPlayer();
    // A mission's player craft from the template: its mass, maximum hit points and shield (at
    // full strength), its weapons' set-up and its launcher's system, restocked.
    CPlayer(const CPlayer& templatePlayer);
    CPlayer& operator=(const CPlayer&) = delete;
    ~CPlayer() override;

    void Update() override;
    void AddLockTarget(CEntity* craft) override;
    bool IsTargetLocked(CEntity* craft) override;
    int GetLockCount() override;
    HRESULT RenderEffects() override;
    void FireShots(CPointerList<CShot>& shots, CPointerList<CPod>& pods) override;
    void MakeDecision(CPointerList<CEntity>& own, CPointerList<CEntity>& opposing,
                      CPointerList<CObject>& rocks, CPointerList<CPod>& pods) override;

    void FireSecondaryWeapon(CPointerList<CShot>& shots, CPointerList<CPod>& pods);
    // The head-up display's HLW charge and pod count, each with the colour that says whether the
    // weapon is ready.
    void GetDisplayInfo(char* hlwText, std::size_t hlwTextSize, std::uint32_t& hlwColor, char* podText,
                        std::size_t podTextSize, std::uint32_t& podColor);
    // Drops the target, and the locks of both weapons, when they are this craft (before it is
    // deleted).
    void ForgetCraft(const CEntity* craft) override;

    CWeapon HLW;
    int FireHLWFlag = 0;
    CSpWeapon SpWeapon;
    int PodLaunchFlag = 0;
};

HRESULT LoadPlayerDynamics();
void UnloadPlayerDynamics();

// The template player craft: reset by the title screen, upgraded by the configuration screen and
// copied into each mission.
extern CPlayer TemplatePlayer;
