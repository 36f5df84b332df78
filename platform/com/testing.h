// Test controls of the COM stand-in.
#pragma once

#include "platform/com/com.h"

namespace comtest
{
// CoInitialize calls not yet balanced by CoUninitialize.
int InitializeDepth();
// Makes creation of one class fail with the given code (a success code lifts it) until Reset.
void FailClass(REFCLSID clsid, HRESULT result);
// Creates a class through the given factory in place of the registered one until Reset.
void OverrideClass(REFCLSID clsid, com::ClassFactory factory);
// Balances CoInitialize and drops failures and overrides; registered classes stay.
void Reset();
} // namespace comtest
