/*
 * Works out the final score once on loading, then shows it until a key is pressed. WorkOutScore
 * reads the mission's figures from GameState and leaves its results in members that RenderScreen
 * only formats. RunScreen advances the blink and polls for input. InputTime, set by the
 * constructor, governs both when HandleInput reads keys and when the prompt appears.
 */
#include "screens/Results.h"

#include "audio/AudioSFX.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "screens/ScreenHelpers.h"
#include "shell/core/GameControl.h"
#include "shell/core/GameState.h"
#include "shell/core/Ticks.h"
#include "shell/core/Trace.h"

#include <cstdio>
#include <limits>

using namespace screens;

namespace
{
constexpr DWORD kInputDelay = 3000;
constexpr int kMissionWonSample = 13;
// The counter runs 0 to 6, a cycle of seven frames: four yellow (0 to 3), then three red.
constexpr int kBlinkLength = 6;
constexpr int kCharHeight = 16;
constexpr D3DCOLOR kGreen = 0xff00ff00u;
constexpr D3DCOLOR kYellow = 0xffffff00u;
constexpr D3DCOLOR kRed = 0xffff0000u;
constexpr int kFramesPerSecond = 60;
constexpr int kFramesPerMultiplierStep = 3000;

const char* const kRenderName = "CResults::RenderScreen";
} // namespace

CResults::CResults()
    : TimeMultiplier(1), UnspentPoints(0), UnspentBonus(0.0f), TotalScore(0), NewBestScore(0), BlinkCounter(0)
{
    // GetTickCount is in milliseconds, so keys are ignored for three seconds from construction,
    // not from the end of loading.
    InputTime = GetTickCount() + kInputDelay;
}

CResults::~CResults()
{
    UnloadDynamics();
}

void CResults::WorkOutScore()
{
    // One step of multiplier per 3000 frames left, one for finishing and one more for any time left.
    TimeMultiplier = GameState::TimeCounter / kFramesPerMultiplierStep + 1;
    // With 7500 frames left the multiplier is 7500 / 3000 = 2, plus 1, plus 1 = 4; with none left
    // it stays 1.
    if (GameState::TimeCounter > 0)
        ++TimeMultiplier;
    // With no upgrades taken this is 1 and the bonus 0.25. One level taken gives 0 and two give
    // -1; both count as nothing unspent, and UnspentBonus keeps the zero from the constructor.
    UnspentPoints = 1 - GameState::BeamStrength - GameState::BeamBarrels - GameState::ShieldLevel;
    if (UnspentPoints > 0)
        UnspentBonus = static_cast<float>(UnspentPoints) * 0.25f;
    // In double, so every unit of the score counts, and held to what 32 bits can hold.
    const double total =
        static_cast<double>(GameState::MissionScore) * (static_cast<double>(TimeMultiplier) + UnspentBonus);
    // The limits are tested before the cast because converting a double outside the unsigned range
    // is undefined. In range the fraction is dropped: 1001 * 4.25 = 4254.25 becomes 4254.
    constexpr double kMost = std::numeric_limits<unsigned>::max();
    TotalScore = total >= kMost ? std::numeric_limits<unsigned>::max()
                 : total > 0.0  ? static_cast<unsigned>(total)
                                : 0u;
    // A tie is not a new best. The flag is needed because once BestScore is overwritten,
    // RenderScreen could no longer tell a record from a tie.
    if (TotalScore > GameState::BestScore)
    {
        NewBestScore = 1;
        GameState::BestScore = TotalScore;
    }
}

HRESULT CResults::LoadScreen()
{
    static const char* const kName = "CResults::LoadScreen";
    TraceMessage("Entering CResults::LoadScreen!", kName, 1);
    const HRESULT result = ReportIfFailed(LoadDynamics(), "Load Results Dynamics Failed!", kName);
    if (FAILED(result))
        return result;
    Sleep(150);
    // Scoring belongs to LoadScreen, not LoadDynamics, so calling LoadDynamics again does not
    // score the mission a second time.
    WorkOutScore();
    AudioSFX.PlayVoiceSFX(kMissionWonSample);
    TraceMessage("Leaving CResults::LoadScreen!", kName, 0);
    return S_OK;
}

HRESULT CResults::UnloadScreen()
{
    static const char* const kName = "CResults::UnloadScreen";
    TraceMessage("Entering CResults::UnloadScreen!", kName, 1);
    const HRESULT result = ReportIfFailed(UnloadDynamics(), "Unload Results Dynamics Failed!", kName);
    if (FAILED(result))
        return result;
    TraceMessage("Leaving CResults::UnloadScreen!", kName, 0);
    return S_OK;
}

HRESULT CResults::LoadDynamics()
{
    return S_OK;
}

HRESULT CResults::UnloadDynamics()
{
    return S_OK;
}

HRESULT CResults::HandleInput()
{
    static const char* const kName = "CResults::HandleInput";
    TraceMessage("Entering CResults::HandleInput!", kName, 1);
    // The deadline is the first argument: the test holds while InputTime is still ahead of the
    // current tick.
    if (TickIsPast(InputTime, GetTickCount()))
    {
        TraceMessage("Too Early For Input - Leaving HandleInput!", kName, 0);
        return S_OK;
    }
    // No time-out: the results wait for a key.
    if (AnyKeyDown())
    {
        SetNextScreen(SCREEN_ADVERTISEMENT);
        TraceMessage("Key Pressed - Leaving HandleInput!", kName, 0);
        return S_OK;
    }
    TraceMessage("Leaving CResults::HandleInput!", kName, 0);
    return S_OK;
}

HRESULT CResults::RunScreen()
{
    if (++BlinkCounter > kBlinkLength)
        BlinkCounter = 0;
    return ReportIfFailed(HandleInput(), "Handle Results Screen Input Failed!", "CResults::RunScreen");
}

HRESULT CResults::RenderScreen()
{
    HRESULT result = ReportIfFailed(ClearBackBuffer(kOpaqueBlack), "Clear Back Buffer Failed!", kRenderName);
    if (FAILED(result))
        return result;
    const D3DCOLOR blink = BlinkCounter <= 3 ? kYellow : kRed;
    // Each point is worth a quarter, split into whole and hundredths for printing: 5 points would
    // give 1 and 25, shown as x01.25.
    const int quarters = UnspentPoints > 0 ? UnspentPoints / 4 : 0;
    const int hundredths = UnspentPoints > 0 ? (UnspentPoints % 4) * 25 : 0;

    char score[64];
    std::snprintf(score, sizeof score, "Score:                        = %08u", GameState::MissionScore);
    char time[64];
    std::snprintf(time, sizeof time, "Time Multiplier (%03d):        =   x%02d.00",
                  GameState::TimeCounter / kFramesPerSecond, TimeMultiplier);
    char unspent[64];
    std::snprintf(unspent, sizeof unspent, "Unspent Upgrades (%02d x.25):   =   x%02d.%02d", UnspentPoints,
                  quarters, hundredths);
    // TimeMultiplier is whole, so the fraction comes from the bonus alone: 4 with a bonus of 0.25
    // prints x04.25.
    char multiplier[64];
    std::snprintf(multiplier, sizeof multiplier, "Total Multiplier:             =   x%02d.%02d",
                  TimeMultiplier + static_cast<int>(UnspentBonus), hundredths);
    char total[64];
    std::snprintf(total, sizeof total, "Total Score:                  = %08u", TotalScore);

    struct Line
    {
        const char* Text;
        int Y;
        D3DCOLOR Color;
    };
    const bool unspentShown = UnspentPoints > 0;
    // Without the two unspent lines the total moves up from row 17 to row 14, and the lines placed
    // relative to it follow. The weapon line takes the record line's place when there is no
    // record.
    const int totalY = unspentShown ? 272 : 224;
    const int bestY = totalY + 5 * kCharHeight;
    const int weaponY = NewBestScore ? bestY + 2 * kCharHeight : bestY;
    // Nine is exactly the count when every optional line is shown, so another line needs a larger
    // array. The entries point into the local buffers above, which last until the function
    // returns.
    Line lines[9];
    int count = 0;
    lines[count++] = {"- Mission Completed -", 5 * kCharHeight, kGreen};
    lines[count++] = {score, 9 * kCharHeight, kOpaqueWhite};
    lines[count++] = {time, 11 * kCharHeight, kOpaqueWhite};
    if (unspentShown)
    {
        lines[count++] = {unspent, 12 * kCharHeight, kOpaqueWhite};
        lines[count++] = {multiplier, 14 * kCharHeight, kOpaqueWhite};
    }
    lines[count++] = {total, totalY, kOpaqueWhite};
    if (NewBestScore)
        lines[count++] = {"NEW HIGH SCORE FOR THIS MISSION!!!", bestY, blink};
    lines[count++] = {"NEW SPECIAL WEAPON - MISSILE POD!!!", weaponY, blink};
    // The prompt only once keys are read.
    if (!TickIsPast(InputTime, GetTickCount()))
        lines[count++] = {"Press Any Key", 31 * kCharHeight, kGreen};

    for (int i = 0; i < count; ++i)
    {
        const int x = CentredX(lines[i].Text, Face::Large);
        result = ReportIfFailed(PrintFastFontText(lines[i].Text, x, lines[i].Y, lines[i].Color),
                                "Print Message Failed!", kRenderName);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}
