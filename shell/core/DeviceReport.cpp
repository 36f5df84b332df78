/*
 * Builds two texts about the graphics device for the error report: an entry on the device in use
 * and a survey of what each adapter could offer. WriteDeviceEntry turns a DeviceDescription into
 * one log entry with the help of the name functions, while AdapterSurveyText walks the adapters
 * and has SurveyAdapter append to one shared CSurveyText. The error code reaches neither directly:
 * WriteDeviceReport runs whatever function SetDeviceReportWriter stored last, which keeps the
 * error code independent of the graphics layer.
 */
#include "shell/core/DeviceReport.h"

#include "shell/core/ErrorLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Equals the longest text CErrorLog::LogMessage can format, so a full survey passed as its only
// text still fits one entry.
constexpr std::size_t kSurveyLength = 4095;

// A single slot: a later registration replaces the earlier one, and null means there is no writer.
DeviceReportWriter g_writer = nullptr;

// Appends formatted text, dropping whatever goes past the survey's length.
class CSurveyText
{
public:
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // The length never exceeds the limit, and this test keeps the subtraction below above
        // zero.
        if (m_text.size() >= kSurveyLength)
            return;
        // One call adds at most 511 characters; vsnprintf cuts a longer piece and still terminates
        // it.
        char piece[512];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(piece, sizeof piece, format, arguments);
        va_end(arguments);
        // With 4090 characters held, a 20-character piece adds only its first 5, and later calls
        // add nothing.
        m_text.append(piece, std::min(std::strlen(piece), kSurveyLength - m_text.size()));
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

const char* FormatName(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_R8G8B8:
        return "R8G8B8";
    case D3DFMT_X8R8G8B8:
        return "X8R8G8B8";
    case D3DFMT_R5G6B5:
        return "R5G6B5";
    case D3DFMT_X1R5G5B5:
        return "X1R5G5B5";
    // Formats with an alpha channel, such as D3DFMT_A8R8G8B8, end here, as does the D3DFMT_UNKNOWN
    // a DeviceDescription starts with.
    default:
        return "????";
    }
}

const char* FilterName(D3DTEXTUREFILTERTYPE filter)
{
    switch (filter)
    {
    case D3DTEXF_POINT:
        return "NEAREST POINT";
    case D3DTEXF_LINEAR:
        return "LINEAR";
    case D3DTEXF_ANISOTROPIC:
        return "ANISOTROPIC";
    default:
        return "????";
    }
}

const char* SwapEffectName(D3DSWAPEFFECT effect)
{
    switch (effect)
    {
    case D3DSWAPEFFECT_DISCARD:
        return "SWAP EFFECT: DISCARD";
    case D3DSWAPEFFECT_FLIP:
        return "SWAP EFFECT: FLIP";
    case D3DSWAPEFFECT_COPY:
        return "SWAP EFFECT: COPY";
    // Takes D3DSWAPEFFECT_COPY_VSYNC and also any value outside the enumeration.
    default:
        return "SWAP EFFECT: COPY_VSYNC";
    }
}

const char* VertexProcessingName(DWORD flags)
{
    // The pure-device flag counts only together with hardware processing; on its own it falls
    // through to UNKNOWN.
    if (flags & D3DCREATE_HARDWARE_VERTEXPROCESSING)
        return flags & D3DCREATE_PUREDEVICE ? "PURE HARDWARE VERTEX PROCESSING"
                                            : "HARDWARE VERTEX PROCESSING";
    if (flags & D3DCREATE_MIXED_VERTEXPROCESSING)
        return "MIXED VERTEX PROCESSING";
    if (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        return "SOFTWARE VERTEX PROCESSING";
    return "UNKNOWN VERTEX PROCESSING";
}

// The description of an identifier, which the driver need not have terminated.
std::string DescriptionOf(const D3DADAPTER_IDENTIFIER8& identifier)
{
    // strnlen stops at the end of the array when there is no terminator, so nothing behind it is
    // read.
    return std::string(identifier.Description,
                       strnlen(identifier.Description, sizeof identifier.Description));
}

// One adapter's part of the survey.
void SurveyAdapter(IDirect3D8* direct3D, UINT adapter, CSurveyText& survey)
{
    // Each requirement that fails below ends this adapter's part at once, so the mode list and the
    // swap advice appear only for an adapter that meets them all. The caller then goes on with the
    // next adapter.
    survey.Add("\n");
    D3DADAPTER_IDENTIFIER8 identifier{};
    if (FAILED(direct3D->GetAdapterIdentifier(adapter, 0, &identifier)))
    {
        survey.Add("  Could not access adapter information!\n");
        return;
    }
    survey.Add("%s\n", DescriptionOf(identifier).c_str());
    D3DCAPS8 caps{};
    if (FAILED(direct3D->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps)))
    {
        survey.Add("  Unable to Access DirectX Capabilities!\n");
        return;
    }
    // Ordinary transparency multiplies the source by its alpha and the destination by the inverse,
    // so both factors are required.
    if (!(caps.SrcBlendCaps & D3DPBLENDCAPS_SRCALPHA) || !(caps.DestBlendCaps & D3DPBLENDCAPS_INVSRCALPHA))
    {
        survey.Add("  Does NOT support basic Alpha Blending!\n");
        return;
    }
    survey.Add("  Basic Alpha Blending supported!\n");
    if (!(caps.TextureOpCaps & D3DTEXOPCAPS_MODULATE))
    {
        survey.Add("  Does NOT support Texture Modulation!\n");
        return;
    }
    survey.Add("  Texture Modulation supported!\n");

    const UINT modes = direct3D->GetAdapterModeCount(adapter);
    survey.Add("  %d Modes in this adapter.\n", static_cast<int>(modes));
    int potential = 0;
    for (UINT k = 0; k < modes; ++k)
    {
        const int index = static_cast<int>(k);
        D3DDISPLAYMODE mode{};
        // The first test that fails gives the mode its single line. A 640x480 mode is rejected for
        // its size before its format matters; an 800x600 R5G6B5 mode the HAL accepts is still
        // rejected on an adapter that cannot dither, while X8R8G8B8 skips that test. The mode's
        // fields are read only after the enumeration succeeded.
        if (FAILED(direct3D->EnumAdapterModes(adapter, k, &mode)))
            survey.Add("    Unable to determine mode %d data!\n", index);
        else if (mode.Width != 800 || mode.Height != 600)
            survey.Add("    Mode %d rejected due to Resolution!\n", index);
        else if (FAILED(direct3D->CheckDeviceType(adapter, D3DDEVTYPE_HAL, mode.Format, mode.Format, FALSE)))
            survey.Add("    Can NOT create Mode %d using HAL!\n", index);
        else if (mode.Format != D3DFMT_X8R8G8B8 && !(caps.RasterCaps & D3DPRASTERCAPS_DITHER))
            survey.Add("    Mode %d unable to dither non 32-bit format!\n", index);
        else
        {
            survey.Add("    Mode %d potentially acceptable.\n", index);
            survey.Add("      RENDER FORMAT: %s\n", FormatName(mode.Format));
            // Taken from the adapter's capabilities, not the mode's, so each accepted mode of an
            // adapter shows the same kind.
            const bool hardware = caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT;
            survey.Add(hardware && (caps.DevCaps & D3DDEVCAPS_PUREDEVICE) ? "      PURE HWVP\n"
                       : hardware                                         ? "      HWVP\n"
                                                                          : "      SWVP\n");
            ++potential;
        }
    }
    if (potential > 0)
        survey.Add("  %d potential modes found for this adapter!\n", potential);
    else
        survey.Add("  No modes found for this adapter!\n");
    survey.Add("\n");
    // Depends on the capabilities alone, so the advice is given even when no mode was accepted.
    survey.Add(caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD ? "  Adapter should use DISCARD.\n"
                                                                      : "  Adapter should use COPY_VSYNC.\n");
}
} // namespace

void WriteDeviceEntry(CErrorLog& log, const char* errorLine, const DeviceDescription& device)
{
    // Without an identifier the description line of the entry stays blank.
    const std::string description = device.identifier ? DescriptionOf(*device.identifier) : std::string();
    char anisotropy[32];
    // The label's 16 characters, up to 10 digits and the terminator need 27 bytes of the 32.
    std::snprintf(anisotropy, sizeof anisotropy, "MAX ANISOTROPY: %u", device.maxAnisotropy);
    const std::string magnification = std::string("MAGNIFICATION FILTER: ") + FilterName(device.magFilter);
    const std::string minification = std::string("MINIFICATION FILTER: ") + FilterName(device.minFilter);
    const std::string mipMapping = std::string("MIP-MAPPING FILTER: ") + FilterName(device.mipFilter);
    const std::string format = std::string("RENDER FORMAT: ") + FormatName(device.backBufferFormat);
    // The arguments must keep the order of the format's lines. errorLine brings its own newline,
    // which is why the version line can follow it directly, and the description is cut to 127
    // characters.
    log.LogMessage(
        " - %s\n Program Version: 1.01 Dazu\n %.127s\n  %s\n  %s\n  %s\n  %s\n  %s\n  %s\n  %s\n  %s\n",
        errorLine, description.c_str(), SwapEffectName(device.swapEffect), format.c_str(),
        VertexProcessingName(device.behaviorFlags),
        device.fullscreenGamma ? "FULLSCREEN GAMMA SUPPORTED" : "FULLSCREEN GAMMA NOT SUPPORTED", anisotropy,
        magnification.c_str(), minification.c_str(), mipMapping.c_str());
}

std::string AdapterSurveyText(IDirect3D8* direct3D)
{
    // direct3D is used without a check, so the caller must pass an existing object.
    CSurveyText survey;
    const int adapters = static_cast<int>(direct3D->GetAdapterCount());
    if (adapters <= 0)
    {
        survey.Add("\nCan Not Find ANY Adapter!");
    }
    else
    {
        survey.Add("\n%d Adapter(s) found:\n", adapters);
        for (int adapter = 0; adapter < adapters; ++adapter)
            SurveyAdapter(direct3D, static_cast<UINT>(adapter), survey);
    }
    // Subject to the length limit too: a survey that filled up earlier lacks this closing line.
    survey.Add("END OF ADAPTERS.\n");
    return survey.Text();
}

void SetDeviceReportWriter(DeviceReportWriter writer)
{
    g_writer = writer;
}

void WriteDeviceReport(CErrorLog& log, const char* errorLine)
{
    // ReportError passes a line held in its own local buffer, so a writer must not keep the
    // pointer after returning.
    if (g_writer)
        g_writer(log, errorLine);
}
