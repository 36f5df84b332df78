// A sprite batch that cannot begin fails the screen's drawing under its first image's message, on
// every screen that draws images.
#include "ScreenFixture.h"

#include "screens/SubMenu.h"
#include "shell/ScreenFactory.h"
#include "shell/core/GameState.h"

#include <gmock/gmock.h>

#include <memory>

using ::testing::ElementsAre;

namespace
{
using SpriteFailureTest = ScreenTest;

TEST_F(SpriteFailureTest, BatchThatCannotBeginIsReportedAsItsFirstImage)
{
    struct Case
    {
        int screen; // -1: the overlay menu
        const char* error;
    };
    const Case cases[] = {
        {SCREEN_SPLASH, "CSplash::RenderScreen: Draw Splash Image Failed!"},
        {SCREEN_CONFIG, "CConfig::RenderScreen: Print Upgrade Beam Arrow Failed!"},
        {SCREEN_PRESENTATION, "CPresentation::RenderScreen: Draw Company Logo Failed!"},
        {SCREEN_ADVERTISEMENT, "CAdvertisement::RenderScreen: Draw Advertisement Image Failed!"},
        {-1, "CSubMenu::RenderScreen: Draw SubMenu Image Failed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        std::unique_ptr<CScreen> screen(c.screen < 0 ? new CSubMenu : CreateScreen(c.screen));
        ASSERT_EQ(screen->LoadScreen(), S_OK);
        ASSERT_EQ(Render(*screen), S_OK);
        // The sprite turns the depth test off for its batch; it cannot, once, so the batch does not
        // begin (an image drawn on regardless would find the device willing again).
        d3dtest::FailCall({"SetRenderState", E_FAIL, D3DRS_ZENABLE, D3DZB_FALSE, 0, 1});
        ClearLines();
        EXPECT_EQ(Render(*screen), E_FAIL);
        EXPECT_THAT(Errors(), ElementsAre(c.error));
        d3dtest::ClearFailures();
        ASSERT_EQ(screen->UnloadScreen(), S_OK);
    }
}
} // namespace
