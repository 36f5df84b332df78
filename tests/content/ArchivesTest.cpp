// The four archives of every profile hold exactly the files the game asks for, in the entry
// counts its readers expect, laid out after the directory.
#include <gtest/gtest.h>

#include "tests/content/ContentFiles.h"

namespace
{

// These four lists give the names in directory order, not merely as sets: the test compares them
// element by element with what Unpack returns, so swapping two names fails as surely as losing
// one. Spelling and letter case count too.
const std::vector<std::string> kMusic = {"TRACK07.mp3", "TRACK10.mp3", "TRACK11.mp3", "vortane.mp3"};
// The table kExpected in ImagesTest.cpp holds these same names with size and alpha use. A texture
// added to the archive has to go into both: this list fails without it, while the other would
// leave its pixels unchecked.
const std::vector<std::string> kTextures = {"BkTitleSplash4.tga",
                                            "Ad3.tga",
                                            "BkConfigGrid01.bmp",
                                            "Sky06.tga",
                                            "BkOverlayMenuTemplate.tga",
                                            "BkFontSmall4.dds",
                                            "GameTestFontBankGothicEdited_02.dds",
                                            "QM_logo5_Screen_512x128x24bppx72dpi.tga",
                                            "QM_logo_presents_Screen_256x64x24bppx72dpi.dds",
                                            "BkBriefingTemplate2.tga",
                                            "BkConfigOmni.dds",
                                            "BkStoryMapFA.tga",
                                            "BkBriefingConfigArrows4.dds",
                                            "BkNewHud7GA_Main.dds",
                                            "BkNewHud7CA2.dds",
                                            "GameCursor_04.dds",
                                            "Rock03.bmp",
                                            "BkBeamHeadTrailSmokeNoisy.dds",
                                            "BkPod4.dds",
                                            "BkExplosionSheetB.dds",
                                            "BkCloud_AT1.dds",
                                            "BkCloud_AT2.dds",
                                            "BkCloud_AT4.dds",
                                            "BkJyinWarp4.dds",
                                            "BkGreyScaleCollisionLight.dds",
                                            "BkJunkDebNew4.dds",
                                            "BkShockwave8.dds",
                                            "BkCollisionShieldNew.dds",
                                            "BkMuzzleFlash3_AMF5.dds",
                                            "pat13b.bmp",
                                            "NewDockingPoint.tga",
                                            "MSFighter.tga",
                                            "ZeziZirevStriker.tga",
                                            "Player.tga"};
// The names keep their uneven capitals, as in "rock05_BC.x" beside "BigRock04_BC.x", because the
// comparison is between exact strings.
const std::vector<std::string> kMeshes = {"BKSky_BC.x",
                                          "Dorirerezaz12_BC.x",
                                          "BigRock04_BC.x",
                                          "rock05_BC.x",
                                          "JyinArtillery06_BC.x",
                                          "JyinSpiny_BC.x",
                                          "JyinScout_BC.x",
                                          "DockingPoint_BC.x",
                                          "ZezizirevStriker13_BC.x",
                                          "NewTerranFighter05_BC.x"};
// Two of these names contain spaces, so a stored name has to come back whole up to its terminator
// and not be split at blanks.
const std::vector<std::string> kEffects = {"engines.wav",
                                           "lowhealth.wav",
                                           "HLWTargetLock_22khz16bMonoTrimmed.wav",
                                           "homingfire_22khz16bMono.wav",
                                           "beamfire.wav",
                                           "alien beam3_22khz16bMonoPitUVolU45Trimmed.wav",
                                           "jyinfire.wav",
                                           "explosion3.wav",
                                           "collision.wav",
                                           "collisionTerran.wav",
                                           "10-AudioTrack 10-3_22khz16bMonoTrimmed.wav",
                                           "error_22khz16bMono.wav",
                                           "valuechange_22khz16bMonoVolU.wav",
                                           "stagewin_22khz16bMono.wav"};

// Two checks work together here. Unpack refuses entries that start inside the directory or end
// past the file, and the size sum then shows that the accepted entries account for the whole file.
TEST(Archives, HoldExactlyTheNamedFilesBackToBackAfterTheDirectory)
{
    // Indexed in step with archive::kArchives, so the order must be that array's order: music,
    // textures, meshes, effects. Pointers avoid copying the lists.
    const std::vector<std::string>* names[] = {&kMusic, &kTextures, &kMeshes, &kEffects};
    for (const ContentFolder& folder : ContentFolders())
    {
        for (std::size_t a = 0; a < 4; ++a)
        {
            const archive::Archive& arch = archive::kArchives[a];
            // The trace also labels failures raised inside Unpack and ReadWholeFile, which know
            // the archive but not the profile.
            SCOPED_TRACE(std::string(folder.profile) + " " + arch.fileName);
            const std::vector<UnpackedFile> files = Unpack(folder.path, arch);
            std::vector<std::string> found;
            // Starts at the directory's size, so that adding each file's length gives the size of
            // an archive with nothing between or after its files.
            std::size_t total = archive::DirectorySize(arch);
            for (const UnpackedFile& f : files)
            {
                found.push_back(f.name);
                // Unpack accepts a length of zero as valid, so an empty file has to be caught
                // here.
                EXPECT_FALSE(f.bytes.empty()) << f.name;
                total += f.bytes.size();
            }
            EXPECT_EQ(found, *names[a]);
            // Padding between files or bytes left over at the end would make the real size larger
            // than the sum. An entry that Unpack skipped is missing from the sum as well, so one
            // bad entry can show up as several failures.
            EXPECT_EQ(ReadWholeFile(std::string(folder.path) + "/" + arch.fileName).size(), total);
        }
    }
}

} // namespace
