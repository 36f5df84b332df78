// Each draw of a screen's frame, failed in turn, is reported under its own message.
#include "ScreenFixture.h"

#include "screens/Results.h"
#include "screens/SubMenu.h"
#include "shell/ScreenFactory.h"
#include "shell/core/GameState.h"

#include <gmock/gmock.h>

#include <memory>

using ::testing::ElementsAreArray;

namespace
{
class DrawFailureTest : public ScreenTest
{
protected:
    // Fails each draw of a good frame in turn, once; answers what each failed frame reported last
    // ("name: message", the screen's own report after its layers'), or "ignored" when the frame
    // still succeeded.
    std::vector<std::string> ReportOfEachFailedDraw(CScreen& screen)
    {
        EXPECT_EQ(Render(screen), S_OK);
        const std::vector<d3dtest::Draw> draws = d3dtest::Draws();
        std::vector<std::string> reports;
        for (std::size_t i = 0; i < draws.size(); ++i)
        {
            d3dtest::Failure failure;
            failure.call = draws[i].call;
            failure.times = 1;
            for (std::size_t before = 0; before < i; ++before)
                failure.skip += draws[before].call == failure.call ? 1 : 0;
            d3dtest::FailCall(failure);
            ClearLines();
            const HRESULT result = Render(screen);
            const std::vector<std::string> errors = Errors();
            reports.push_back(SUCCEEDED(result) ? "ignored" : errors.empty() ? "unreported" : errors.back());
            d3dtest::ClearFailures();
        }
        return reports;
    }
};

// count copies of text.
std::vector<std::string> Times(int count, const std::string& text)
{
    return std::vector<std::string>(static_cast<std::size_t>(count), text);
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(DrawFailureTest, EachDrawOfAFrameFailsUnderItsOwnMessage)
{
    const std::string config = "CConfig::RenderScreen: ";
    struct Case
    {
        int id; // -1: the overlay menu
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        // The start page's version texts and prompt have no message of their own.
        {SCREEN_SPLASH, Joined({{"CSplash::RenderScreen: Draw Splash Image Failed!"}, Times(3, "ignored")})},
        {SCREEN_CONFIG,
         Joined({{"CConfig::Render: Render Config Grid Failed!"},
                 Times(2, config + "Print Message Failed!"),
                 {config + "Print Dorirerezaz name Failed!", config + "Print Upgrade Message Failed!",
                  config + "Print Beam Cannon Damage Level Failed!", config + "Print Remaining Points Failed!",
                  config + "Print Number of Barrels Failed!", config + "Print Shield Level Failed!",
                  config + "Print Pri Weapon Type Message Failed!",
                  config + "Print Pri Weapon Type Selection Failed!",
                  config + "Print Special Weapon Message Failed!",
                  config + "Print Special Weapon Selection Failed!", config + "Print Score Failed!",
                  config + "Print Select Mission Message Failed!", config + "Print Score Failed!",
                  config + "Print Launch Message Failed!", "CConfig::Render: Render Config Lines Failed!",
                  config + "Print Upgrade Beam Arrow Failed!", config + "Print Downgrade Beam Arrow Failed!",
                  config + "Print Upgrade Barrels Arrow Failed!", config + "Print Downgrade Barrels Arrow Failed!",
                  config + "Print Upgrade Shield Arrow Failed!", config + "Print Downgrade Shield Arrow Failed!",
                  config + "Print Up Pri Wpn Type Arrow Failed!", config + "Print Down Pri Wpn Type Arrow Failed!",
                  config + "Print Next Special Weapon Arrow Failed!",
                  config + "Print Last Special Weapon Arrow Failed!"},
                 Times(3, config + "Print Text Box Failed!"),
                 {config + "Print Ship Image Failed!", config + "Print Left Page Arrow Failed!",
                  config + "Print Right Page Arrow Failed!", config + "Render Mouse Cursor Failed!"}})},
        {SCREEN_RESULTS, Times(8, "CResults::RenderScreen: Print Message Failed!")},
        {SCREEN_CREDITS,
         Joined({{"CCredits::RenderScreen: Render Credits Grid Failed!"},
                 Times(6, "CCredits::RenderScreen: Print Message Failed!"),
                 {"CCredits::RenderScreen: Render Line Failed!"}})},
        {SCREEN_ADVERTISEMENT, {"CAdvertisement::RenderScreen: Draw Advertisement Image Failed!"}},
        // The glow billboard's own draw failure is kept by the billboard batch (graphics).
        {SCREEN_PRESENTATION,
         {"CPresentation::RenderScreen: Draw Company Logo Failed!",
          "CPresentation::RenderScreen: Draw Present Message Failed!",
          "CPresentation::RenderScreen: Render Flyby Mesh Failed!",
          "CPresentation::RenderScreen: Render Exhaust Failed!", "ignored"}},
        {-1, Joined({{"CSubMenu::RenderScreen: Darken Screen Failed!", "CSubMenu::RenderScreen: Draw SubMenu Image Failed!"},
                     Times(6, "CSubMenu::RenderScreen: Print Message Failed!"),
                     {"CSubMenu::RenderScreen: Render Mouse Cursor Failed!"}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "screen " << c.id);
        GameState::CurrentScreenId = GameState::NextScreenId = c.id < 0 ? SCREEN_CONFIG : c.id;
        std::unique_ptr<CScreen> screen(c.id < 0 ? new CSubMenu : CreateScreen(c.id));
        ASSERT_EQ(screen->LoadScreen(), S_OK);
        if (c.id == SCREEN_RESULTS)
            m_clock->Step(3001); // the prompt shows
        if (c.id == SCREEN_CREDITS)
            RunFrames(*screen, 30); // the first page in full
        if (c.id == SCREEN_PRESENTATION)
            RunFrame(*screen); // the glow queued
        EXPECT_THAT(ReportOfEachFailedDraw(*screen), ElementsAreArray(c.reports));
        ASSERT_EQ(screen->UnloadScreen(), S_OK);
    }
}
} // namespace
