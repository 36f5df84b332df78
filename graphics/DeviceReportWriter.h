// The graphics layer's part of the error report: what the first error of a run records of the
// adapter and the device.
#pragma once

class CErrorLog;

// Writes the device entry when a device exists, else the adapter survey when the Direct3D object
// exists, else nothing. Registered with the report when the Direct3D object is made.
void WriteGraphicsDeviceReport(CErrorLog& log, const char* errorLine);
