// Stands in for the craft decision logic until it is written: the file that implements
// CEntity::MakeDecision, CEntity::TurnToward and CEntity::GetStrengthClass replaces this one.
#include "world/Entity.h"

void CEntity::MakeDecision(CPointerList<CEntity>& /*own*/, CPointerList<CEntity>& /*opposing*/,
                           CPointerList<CObject>& /*rocks*/, CPointerList<CPod>& /*pods*/)
{
}

void CEntity::TurnToward(const D3DXVECTOR3& /*point*/, bool /*toward*/) {}

int CEntity::GetStrengthClass(int /*strength*/) const
{
    return 0;
}
