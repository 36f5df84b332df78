// The COM runtime the game's audio players are written against: result codes, GUIDs, IUnknown and
// object creation by class id.
#pragma once

#include "platform/win32/win32.h"

#include <atomic>
#include <cstring>
#include <functional>

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator==(REFGUID a, REFGUID b)
{
    return IsEqualGUID(a, b);
}

// Class contexts for CoCreateInstance.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = {
    0x6b0a61e0, 0x4c1d, 0x4e57, {0x9a, 0x10, 0x0f, 0x6d, 0x3c, 0x52, 0x81, 0x01}};

// Nested calls answer S_FALSE; each call wants one CoUninitialize, and a call more is harmless.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
// Creates an object of a registered class (see com::RegisterClass); CO_E_NOTINITIALIZED before
// CoInitialize, REGDB_E_CLASSNOTREG for an unknown class, CLASS_E_NOAGGREGATION with an outer object.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);

namespace com
{
// Makes a new object of one class and answers the asked interface of it (with one reference), or a
// failure code with *object null.
using ClassFactory = std::function<HRESULT(REFIID iid, void** object)>;

// Enters a class into the table CoCreateInstance creates from; a second registration of the same
// class replaces the first. A stand-in registers its classes from a static object in the source file
// that defines their CLSIDs, so the registration is linked in whenever the game names a CLSID.
void RegisterClass(REFCLSID clsid, ClassFactory factory);

// Objects of the classes made with CObject that are alive now (tests check that none is left).
long LiveObjectCount();
void CountObject(int change);

// Reference counting and QueryInterface for a COM-style object implementing Interface. The object
// starts with one reference and deletes itself when the last is released. QueryInterface answers
// IID_IUnknown and whatever the class's Find adds.
template <class Interface> class CObject : public Interface
{
public:
    CObject() { CountObject(+1); }
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = Find(iid);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~CObject() override { CountObject(-1); }
    // The interface pointer for iid, or null. Classes with more interfaces extend it.
    virtual void* Find(REFIID iid)
    {
        return IsEqualGUID(iid, IID_IUnknown) ? static_cast<IUnknown*>(this) : nullptr;
    }

private:
    std::atomic<ULONG> m_references{1};
};
} // namespace com
