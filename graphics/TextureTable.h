// The texture ids of the game: the file of each in the texture archive, its size and mip count,
// and its slot in the texture manager.
#pragma once

#include "graphics/TextureManager.h"

namespace texture_table
{
// An id that is never used: the first bind of any id, 1000 included, reaches the device.
constexpr int UnknownId = 1001;

struct TextureEntry
{
    int Id;
    const char* File;
    UINT Width; // 0: from the image
    UINT Height;
    UINT MipLevels; // 0: a full chain
};

constexpr TextureEntry Textures[CTextureManager::SlotCount] = {
    {0, "BkTitleSplash4.tga", 1024, 512, 1},
    {1, "Ad3.tga", 1024, 512, 1},
    {2, "BkConfigGrid01.bmp", 32, 32, 1},
    {3, "Sky06.tga", 0, 0, 1},
    {4, "BkOverlayMenuTemplate.tga", 256, 256, 1},
    {100, "BkFontSmall4.dds", 128, 128, 1},
    {101, "GameTestFontBankGothicEdited_02.dds", 256, 256, 1},
    {102, "QM_logo5_Screen_512x128x24bppx72dpi.tga", 512, 128, 1},
    {103, "QM_logo_presents_Screen_256x64x24bppx72dpi.dds", 256, 64, 1},
    {104, "BkBriefingTemplate2.tga", 512, 512, 1},
    {105, "BkConfigOmni.dds", 256, 256, 1},
    {106, "BkStoryMapFA.tga", 512, 512, 1},
    {107, "BkBriefingConfigArrows4.dds", 64, 32, 1},
    {108, "BkNewHud7GA_Main.dds", 512, 64, 1},
    {109, "BkNewHud7CA2.dds", 256, 256, 1},
    {110, "GameCursor_04.dds", 0, 0, 1},
    {200, "Rock03.bmp", 0, 0, 0},
    {300, "BkBeamHeadTrailSmokeNoisy.dds", 0, 0, 1},
    {301, "BkPod4.dds", 0, 0, 1},
    {400, "BkExplosionSheetB.dds", 0, 0, 1},
    {401, "BkCloud_AT1.dds", 0, 0, 1},
    {402, "BkCloud_AT2.dds", 0, 0, 1},
    {403, "BkCloud_AT4.dds", 0, 0, 1},
    {404, "BkJyinWarp4.dds", 0, 0, 1},
    {405, "BkGreyScaleCollisionLight.dds", 0, 0, 1},
    {406, "BkJunkDebNew4.dds", 0, 0, 1},
    {407, "BkShockwave8.dds", 0, 0, 1},
    {500, "BkCollisionShieldNew.dds", 0, 0, 1},
    {501, "BkMuzzleFlash3_AMF5.dds", 0, 0, 1},
    {600, "pat13b.bmp", 0, 0, 0},
    {700, "NewDockingPoint.tga", 0, 0, 0},
    {701, "MSFighter.tga", 0, 0, 0},
    {702, "ZeziZirevStriker.tga", 0, 0, 0},
    {703, "Player.tga", 0, 0, 0},
};

// The slot of a known id, or -1.
inline int SlotOf(int id)
{
    for (int slot = 0; slot < CTextureManager::SlotCount; ++slot)
        if (Textures[slot].Id == id)
            return slot;
    return -1;
}
} // namespace texture_table
