// What the error report says about the graphics device when the first error of a run is reported.
#pragma once

class CErrorLog;

// Writes the device entry (the error line and the device settings) when a device exists, else the
// survey of the adapters and their display modes when the Direct3D object exists, else nothing.
void WriteDeviceReport(CErrorLog& log, const char* errorLine);
