/*
 * Fills the device part of an error report from D3DState: a created device is described with its
 * settings, and before that the adapters are surveyed through the Direct3D object. With neither
 * present, nothing is written.
 */
#include "graphics/DeviceReportWriter.h"

#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "shell/core/DeviceReport.h"
#include "shell/core/ErrorLog.h"

void WriteGraphicsDeviceReport(CErrorLog& log, const char* errorLine)
{
    if (D3DState::Device)
    {
        DeviceDescription device;
        device.identifier = &D3DState::AdapterIdentifier;
        device.swapEffect = D3DState::PresentParameters.SwapEffect;
        device.backBufferFormat = D3DState::PresentParameters.BackBufferFormat;
        device.behaviorFlags = D3DState::BehaviorFlags;
        device.fullscreenGamma = IsFullscreenGammaSupported() != 0;
        device.maxAnisotropy = D3DState::MaxAnisotropy;
        device.magFilter = D3DState::MagFilter;
        device.minFilter = D3DState::MinFilter;
        device.mipFilter = D3DState::MipFilter;
        WriteDeviceEntry(log, errorLine, device);
    }
    else if (D3DState::Direct3D)
    {
        // Passed as an argument, not as the format, so percent signs in the text are printed as
        // they are.
        log.LogMessage("%s", AdapterSurveyText(D3DState::Direct3D).c_str());
    }
}
