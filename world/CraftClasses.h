// The six computer-controlled craft classes: the two docking points the alliance defends, the three
// Jyin classes and the two allied fighters. They differ only in their values and their shared mesh
// and texture; the docking point is a fixed turret that never moves, is never stunned and leads its
// target when it fires.
//
// Every class shares one progressive mesh among its craft. A class's load function loads its
// texture and mesh and scales the mesh; the scaled mesh's radius becomes the class radius that the
// constructor gives each new craft, so craft made before the load have radius 1.0.
#pragma once

#include "world/Entity.h"

class CDockingPoint : public CEntity
{
public:
    CDockingPoint();
    ~CDockingPoint() override;
    // The thrust collisions gave the station is dropped and it is never stunned, so it stays put.
    void Update() override;
    // Fires at the station's target, aimed at its lead point.
    void FireShots(CPointerList<CShot>& shots, CPointerList<CPod>& pods) override;
    // The turret rule: the nearest opposing craft within 2000 becomes the target, when alive.
    void MakeDecision(CPointerList<CEntity>& own, CPointerList<CEntity>& opposing,
                      CPointerList<CObject>& rocks, CPointerList<CPod>& pods) override;
};

class CJyinArtillery : public CEntity
{
public:
    CJyinArtillery();
    ~CJyinArtillery() override;
};

class CJyinPointy : public CEntity
{
public:
    CJyinPointy();
    ~CJyinPointy() override;
};

class CJyinScout : public CEntity
{
public:
    CJyinScout();
    ~CJyinScout() override;
};

class CMSFighter : public CEntity
{
public:
    CMSFighter();
    ~CMSFighter() override;
};

class CZeziZirevStriker : public CEntity
{
public:
    CZeziZirevStriker();
    ~CZeziZirevStriker() override;
};

HRESULT LoadDockingPointDynamics();
HRESULT LoadJyinArtilleryDynamics();
HRESULT LoadJyinPointyDynamics();
HRESULT LoadJyinScoutDynamics();
HRESULT LoadMSFighterDynamics();
HRESULT LoadZeziZirevStrikerDynamics();

void UnloadDockingPointDynamics();
void UnloadJyinArtilleryDynamics();
void UnloadJyinPointyDynamics();
void UnloadJyinScoutDynamics();
void UnloadMSFighterDynamics();
void UnloadZeziZirevStrikerDynamics();
