/*
 * Opens and reads the keyboard, mouse and joystick, draws the mouse cursor and keeps the player's
 * key and joystick bindings. Initialize comes before Update, and LoadDynamics before RenderCursor,
 * which draws at the position the mouse object reports. Rebinding goes through SetControl: it
 * takes a given code or asks CaptureControl for one held in the device state as last read, has
 * IsBindableControl check it, and writes it to one of the two maps. The name table decides both
 * what a control is called and whether it can be bound.
 */
#include "input/MyDInput.h"

#include "graphics/D3DState.h"
#include "graphics/TextureManager.h"
#include "shell/core/AppState.h"
#include "shell/core/Trace.h"

#include <algorithm>
#include <cstring>

CMyDInput MyDInput;

namespace
{

// The texture of the mouse cursor image.
constexpr int kCursorTexture = 110;

// Scan codes the key capture passes over: the two shift keys, held for SHIFT+TAB in the menus.
constexpr int kLeftShift = 42;
constexpr int kRightShift = 54;

struct ControlName
{
    // Keyboard entries use DirectInput scan codes below 256 and joystick entries use 800 to 811,
    // so one table serves both without a clash.
    int code;
    const char* name;
};

// Every control that has a name; exactly these can be bound.
constexpr ControlName kControlNames[] = {
    {2, "1"},       {3, "2"},      {4, "3"},       {5, "4"},       {6, "5"},        {7, "6"},
    {8, "7"},       {9, "8"},      {10, "9"},      {11, "0"},      {12, "-"},       {13, "="},
    {14, "BKSPC"},  {15, "TAB"},   {16, "Q"},      {17, "W"},      {18, "E"},       {19, "R"},
    {20, "T"},      {21, "Y"},     {22, "U"},      {23, "I"},      {24, "O"},       {25, "P"},
    {26, "["},      {27, "]"},     {28, "RETURN"}, {29, "L-CTRL"}, {30, "A"},       {31, "S"},
    {32, "D"},      {33, "F"},     {34, "G"},      {35, "H"},      {36, "J"},       {37, "K"},
    {38, "L"},      {39, ";"},     {40, "'"},      {41, "`"},      {42, "L-SHFT"},  {43, "\\"},
    {44, "Z"},      {45, "X"},     {46, "C"},      {47, "V"},      {48, "B"},       {49, "N"},
    {50, "M"},      {51, ","},     {52, "."},      {53, "/"},      {54, "R-SHFT"},  {55, "NUM*"},
    {56, "L-ALT"},  {57, "SPACE"}, {71, "NUM7"},   {72, "NUM8"},   {73, "NUM9"},    {74, "NUM-"},
    {75, "NUM4"},   {76, "NUM5"},  {77, "NUM6"},   {78, "NUM+"},   {79, "NUM1"},    {80, "NUM2"},
    {81, "NUM3"},   {82, "NUM0"},  {83, "NUM."},   {156, "N-RET"}, {157, "R-CTRL"}, {181, "NUM/"},
    {184, "R-ALT"}, {199, "HOME"}, {200, "UP"},    {201, "PGUP"},  {203, "LEFT"},   {205, "RIGHT"},
    {207, "END"},   {208, "DOWN"}, {209, "PGDN"},  {210, "INS"},   {211, "DEL"},    {800, "UP"},
    {801, "DOWN"},  {802, "LEFT"}, {803, "RIGHT"}, {804, "B0"},    {805, "B1"},     {806, "B2"},
    {807, "B3"},    {808, "B4"},   {809, "B5"},    {810, "B6"},    {811, "B7"},
};

// The search goes from code to name only, because names repeat: 200 and 800 both read UP. Null
// means the code has no entry.
const char* FindControlName(int code)
{
    for (const ControlName& entry : kControlNames)
    {
        if (entry.code == code)
        {
            return entry.name;
        }
    }
    return nullptr;
}

} // namespace

// Runs while globals are being built, so it opens no DirectInput object. The default maps are
// compile-time constants and are ready whatever the order of construction.
CMyDInput::CMyDInput() : CursorSprite(nullptr)
{
    std::copy(std::begin(kDefaultKeyboardMap), std::end(kDefaultKeyboardMap), KeyboardMap);
    std::copy(std::begin(kDefaultJoystickMap), std::end(kDefaultJoystickMap), JoystickMap);
}

CMyDInput::~CMyDInput()
{
    // At exit the shut-down has normally unloaded the cursor already; then nothing here reaches into
    // the texture manager, which may be gone by now.
    if (CursorSprite)
    {
        UnloadDynamics();
    }
    ReleaseDirectInput();
    Joystick.Release();
    Mouse.Release();
    Keyboard.Release();
}

HRESULT CMyDInput::Initialize()
{
    static const char* const kName = "CMyDInput::Initialize";
    TraceMessage("Entering CMyDInput::Initialize!", kName, 1);
    // Drops an object held from an earlier call; without this a second Initialize would overwrite
    // the pointer and leak its reference.
    ReleaseDirectInput();
    HRESULT result = DirectInput8Create(AppState::Instance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                        reinterpret_cast<void**>(&DInputInterface), nullptr);
    if (FAILED(result))
    {
        DInputInterface = nullptr;
        ReportError("Create DirectInput Object Failed!", kName);
        return result;
    }
    // From here on a failure returns with the DirectInput object still held; the next Initialize
    // or the destructor releases it.
    if (FAILED(result = Keyboard.Initialize(DInputInterface)))
    {
        ReportError("Initialize Keyboard Failed!", kName);
        return result;
    }
    if (FAILED(result = Mouse.Initialize(DInputInterface)))
    {
        ReportError("Initialize Mouse Failed!", kName);
        return result;
    }
    if (FAILED(result = Joystick.Initialize()))
    {
        ReportError("Initialize Joystick Failed!", kName);
        return result;
    }
    TraceMessage("Leaving CMyDInput::Initialize!", kName, 0);
    return S_OK;
}

// The first failing device ends the update, so the devices after it are not read in that frame.
HRESULT CMyDInput::Update()
{
    static const char* const kName = "CMyDInput::Update";
    TraceMessage("Entering CMyDInput::Update!", kName, 1);
    HRESULT result = Keyboard.Update();
    if (FAILED(result))
    {
        ReportError("Keyboard Update Error!", kName);
        return result;
    }
    if (FAILED(result = Mouse.Poll()))
    {
        ReportError("Mouse Polling Error!", kName);
        return result;
    }
    // Has to follow the poll, so that the cursor moves by this frame's mouse data.
    Mouse.UpdateCursor();
    if (FAILED(result = Joystick.UpdateInputState()))
    {
        ReportError("Update Joystick Input Error!", kName);
        return result;
    }
    TraceMessage("Leaving CMyDInput::Update!", kName, 0);
    return S_OK;
}

ULONG CMyDInput::ReleaseDirectInput()
{
    if (!DInputInterface)
    {
        return 0;
    }
    const ULONG left = DInputInterface->Release();
    // Clearing the pointer makes a repeated call return 0 instead of releasing the object twice.
    DInputInterface = nullptr;
    return left;
}

HRESULT CMyDInput::LoadDynamics()
{
    static const char* const kName = "CMyDInput::LoadDynamics";
    const HRESULT result = TextureManager.LoadTexture(kCursorTexture);
    if (FAILED(result))
    {
        ReportError("Load Mouse Cursor Texture Failed!", kName);
        return result;
    }
    // A sprite still held from an earlier load is kept.
    if (!CursorSprite && FAILED(D3DXCreateSprite(D3DState::Device, &CursorSprite)))
    {
        CursorSprite = nullptr;
        ReportError("Create Mouse Cursor Sprite Failed!", kName);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CMyDInput::UnloadDynamics()
{
    TextureManager.UnloadTexture(kCursorTexture);
    if (CursorSprite)
    {
        CursorSprite->Release();
        CursorSprite = nullptr;
    }
    return S_OK;
}

HRESULT CMyDInput::RenderCursor()
{
    static const char* const kName = "CMyDInput::RenderCursor";
    // A null sprite means LoadDynamics has not succeeded or the cursor was unloaded. No batch is
    // open at this point, so there is nothing to end.
    if (!CursorSprite || FAILED(CursorSprite->Begin()))
    {
        ReportError("Begin Mouse Cursor Sprite Usage Failed!", kName);
        return E_FAIL;
    }
    int x = 0;
    int y = 0;
    Mouse.GetCursorPosition(&x, &y);
    IDirect3DTexture8* texture = TextureManager.GetTexture(kCursorTexture);
    if (!texture)
    {
        // The sprite is ended on every path, so the device gets its states back.
        CursorSprite->End();
        ReportError("Mouse Cursor Not Loaded!", kName);
        return E_FAIL;
    }
    const D3DXVECTOR2 corner(static_cast<float>(x), static_cast<float>(y));
    // The null arguments mean the whole texture, no scaling and no rotation centre; the white
    // colour leaves the image's own colours unchanged.
    if (FAILED(CursorSprite->Draw(texture, nullptr, nullptr, nullptr, 0.0f, &corner, 0xffffffff)))
    {
        CursorSprite->End();
        ReportError("Draw Mouse Cursor Failed!", kName);
        return E_FAIL;
    }
    if (FAILED(CursorSprite->End()))
    {
        ReportError("End Mouse Cursor Sprite Usage Failed!", kName);
        return E_FAIL;
    }
    return S_OK;
}

void CMyDInput::GetControlName(int code, char* text)
{
    if (!text)
    {
        return;
    }
    const char* name = FindControlName(code);
    // An empty binding slot holds -1, which has no entry, so it shows as the dashes of
    // kNoControlName.
    std::strcpy(text, name ? name : kNoControlName);
}

int CMyDInput::IsBindableControl(int code, int keyboard)
{
    // The range check ties a code to its device: 800 is refused for the keyboard and 30 for the
    // joystick, though both have names. The name check then refuses codes such as 1, which is in
    // the keyboard range but has no entry.
    const bool onDevice =
        keyboard ? (code >= 0 && code <= 255) : (code >= JOYSTICK_UP && code <= JOYSTICK_BUTTON7);
    return onDevice && FindControlName(code) ? 1 : 0;
}

int CMyDInput::CaptureControl(int keyboard) const
{
    if (keyboard)
    {
        // The lowest held code wins: with 17 and 30 both down, 17 is returned. The shift keys are
        // passed over only here; SetControl still accepts 42 or 54 when the caller gives the code.
        for (int code = 0; code < 256; ++code)
        {
            if (code != kLeftShift && code != kRightShift && (Keyboard.KeyState[code] & kKeyDown))
            {
                return code;
            }
        }
        return -1;
    }
    // Up, down, left, right, then buttons 0 to 7.
    for (int code = JOYSTICK_UP; code <= JOYSTICK_BUTTON7; ++code)
    {
        if (Joystick.IsControlActive(code))
        {
            return code;
        }
    }
    return -1;
}

int CMyDInput::SetControl(int action, int keyboard, int code)
{
    if (code == -1)
    {
        // With nothing held this stays -1, which IsBindableControl refuses, so the maps are left
        // as they were.
        code = CaptureControl(keyboard);
    }
    if (!IsBindableControl(code, keyboard))
    {
        return 0;
    }
    int* map = keyboard ? KeyboardMap : JoystickMap;
    // Keeps a code on at most one action per device. Binding 200 to ACTION_FIRE in the default
    // keyboard map sets slot 0 to -1 and slot 4 to 200, and the old fire key 33 is then bound to
    // nothing.
    for (int slot = 0; slot < kPlayerActions; ++slot)
    {
        if (map[slot] == code)
        {
            map[slot] = -1;
        }
    }
    // Written after the clearing loop; the other way round, the loop would wipe the new binding
    // too.
    map[action] = code;
    return 1;
}
