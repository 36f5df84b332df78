// What the error report says about the graphics device when the first error of a run is reported.
#pragma once

#include "platform/d3d8/d3d8.h"

#include <string>

class CErrorLog;

// The device settings the device entry describes.
struct DeviceDescription
{
    const D3DADAPTER_IDENTIFIER8* identifier = nullptr; // the adapter in use
    D3DSWAPEFFECT swapEffect = D3DSWAPEFFECT_DISCARD;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    DWORD behaviorFlags = 0;
    bool fullscreenGamma = false;
    unsigned maxAnisotropy = 1; // of texture stage 0; 1 without anisotropic filtering
    D3DTEXTUREFILTERTYPE magFilter = D3DTEXF_NONE;
    D3DTEXTUREFILTERTYPE minFilter = D3DTEXF_NONE;
    D3DTEXTUREFILTERTYPE mipFilter = D3DTEXF_NONE;
};

// Appends the device entry: the error line (with its newline), the program version, the adapter's
// description and the eight settings.
void WriteDeviceEntry(CErrorLog& log, const char* errorLine, const DeviceDescription& device);

// The survey of every adapter of the Direct3D object and its display modes, as the report holds it
// (at most 4095 characters).
std::string AdapterSurveyText(IDirect3D8* direct3D);

// Writes what the graphics layer knows of its device into the report: the device entry when a
// device exists, else the adapter survey when the Direct3D object exists, else nothing. The
// graphics layer registers it when it makes the Direct3D object; until then nothing is written.
using DeviceReportWriter = void (*)(CErrorLog& log, const char* errorLine);
void SetDeviceReportWriter(DeviceReportWriter writer);

// Runs the registered writer, if any.
void WriteDeviceReport(CErrorLog& log, const char* errorLine);
