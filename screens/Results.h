// The results of a won mission: the mission's score times the multiplier for the time left and the
// bonus for enhancement points left unspent, the best total of the run, and a prompt for a key that
// leads on to the advertisement.
#pragma once

#include "platform/win32/win32.h"
#include "shell/core/Screen.h"

class CResults : public CScreen
{
public:
    CResults();
    ~CResults() override;
    CResults(const CResults&) = delete;
    CResults& operator=(const CResults&) = delete;

    HRESULT LoadScreen() override;
    HRESULT UnloadScreen() override;
    HRESULT LoadDynamics() override;
    HRESULT UnloadDynamics() override;
    HRESULT HandleInput() override;
    HRESULT RunScreen() override;
    HRESULT RenderScreen() override;

    // Worked out once, by the load.
    int TimeMultiplier;
    int UnspentPoints;
    float UnspentBonus;
    unsigned TotalScore;
    int NewBestScore;
    // 0..6: the blinking lines are yellow for 0..3 and red for 4..6.
    int BlinkCounter;

private:
    void WorkOutScore();
};
