#include "shell/DeviceReport.h"

#include "shell/ErrorLog.h"

// The graphics layer's device state is not part of the game yet: there is neither a device nor a
// Direct3D object to describe, so the report gets no entry.
void WriteDeviceReport(CErrorLog&, const char*) {}
