/*
 * Creates objects by class id from tables held in memory. Classes are registered with a factory,
 * and CoCreateInstance looks first for a forced failure, then for an override, then for the
 * registered class. The comtest functions fill the first two tables and can clear them again. The
 * tables and the depth counter have no lock; only the count of live objects is atomic.
 */
#include "platform/com/com.h"
#include "platform/com/testing.h"

#include <vector>

namespace
{
struct CClassEntry
{
    CLSID clsid;
    com::ClassFactory factory;
};

struct CFailure
{
    CLSID clsid;
    HRESULT result;
};

// Function-local so that registrations from static objects of other files find it built.
std::vector<CClassEntry>& Classes()
{
    static std::vector<CClassEntry> classes;
    return classes;
}

std::vector<CClassEntry> g_overrides;
std::vector<CFailure> g_failures;
int g_depth = 0;
std::atomic<long> g_liveObjects{0};

// The pointer goes into the vector's storage, so it holds only until that vector next changes.
template <class Entry> Entry* FindEntry(std::vector<Entry>& entries, REFCLSID clsid)
{
    for (Entry& entry : entries)
        if (IsEqualGUID(entry.clsid, clsid))
            return &entry;
    return nullptr;
}
} // namespace

HRESULT CoInitialize(LPVOID)
{
    return g_depth++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (g_depth > 0)
        --g_depth;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object)
{
    // The null check comes first because the next line writes through the pointer, so that later
    // failures leave it null.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (g_depth == 0)
        return CO_E_NOTINITIALIZED;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (!(context & CLSCTX_INPROC))
        return REGDB_E_CLASSNOTREG;
    // A forced failure wins even over an override of the same class.
    if (const CFailure* failure = FindEntry(g_failures, clsid))
        return failure->result;
    const CClassEntry* entry = FindEntry(g_overrides, clsid);
    if (!entry)
        entry = FindEntry(Classes(), clsid);
    if (!entry)
        return REGDB_E_CLASSNOTREG;
    const HRESULT result = entry->factory(iid, object);
    if (FAILED(result))
        *object = nullptr;
    return result;
}

void com::RegisterClass(REFCLSID clsid, ClassFactory factory)
{
    if (CClassEntry* known = FindEntry(Classes(), clsid))
        known->factory = std::move(factory);
    else
        Classes().push_back({clsid, std::move(factory)});
}

long com::LiveObjectCount()
{
    return g_liveObjects.load();
}

void com::CountObject(int change)
{
    g_liveObjects += change;
}

int comtest::InitializeDepth()
{
    return g_depth;
}

void comtest::FailClass(REFCLSID clsid, HRESULT result)
{
    // The old entry goes first, so a class has at most one; passing a success code just lifts the
    // failure.
    std::erase_if(g_failures, [&](const CFailure& f) { return IsEqualGUID(f.clsid, clsid); });
    if (FAILED(result))
        g_failures.push_back({clsid, result});
}

void comtest::OverrideClass(REFCLSID clsid, com::ClassFactory factory)
{
    std::erase_if(g_overrides, [&](const CClassEntry& e) { return IsEqualGUID(e.clsid, clsid); });
    g_overrides.push_back({clsid, std::move(factory)});
}

// Registered classes stay, since static objects enter them only once per run. The count of live
// objects is kept too.
void comtest::Reset()
{
    g_depth = 0;
    g_overrides.clear();
    g_failures.clear();
}
