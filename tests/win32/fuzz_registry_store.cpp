// Arbitrary bytes as the registry store's file, read the way the game reads its installation folder
// (the size first, then the value into a buffer of that size, and once into one too small), and
// written back: what is saved must load again to the same keys and values.
#include "platform/win32/RegistryStore.h"
#include "platform/win32/testing.h"
#include "platform/win32/win32.h"
#include "tests/harness/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using fuzzing::Require;

const std::string& Folder()
{
    return fuzzing::PrivateFolder();
}

bool SameStore(const win32::CRegistryStore& a, const win32::CRegistryStore& b, const std::string& key)
{
    const win32::CRegistryKey* x = a.FindKey(key);
    const win32::CRegistryKey* y = b.FindKey(key);
    if (!x || !y)
        return x == y;
    if (x->values.size() != y->values.size())
        return false;
    for (std::size_t i = 0; i < x->values.size(); ++i)
        if (x->values[i].name != y->values[i].name || x->values[i].data != y->values[i].data)
            return false;
    return true;
}

void ReadLocation()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, win32::GameRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    const LONG sized = RegQueryValueExA(key, win32::GameLocationValue, nullptr, &type, nullptr, &size);
    if ((sized == ERROR_SUCCESS || sized == ERROR_MORE_DATA) && size > 0 && size <= (1u << 20))
    {
        std::vector<BYTE> value(size);
        DWORD exact = size;
        Require(RegQueryValueExA(key, win32::GameLocationValue, nullptr, &type, value.data(), &exact) ==
                ERROR_SUCCESS);
        Require(exact == size);
        DWORD small = size - 1;
        Require(RegQueryValueExA(key, win32::GameLocationValue, nullptr, &type, value.data(), &small) ==
                ERROR_MORE_DATA);
    }
    Require(RegCloseKey(key) == ERROR_SUCCESS);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Folder() + "registry";
    if (std::FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    win32test::UseRegistryFile(path);
    ReadLocation();

    win32::CRegistryStore store;
    if (!store.Load(path))
        return 0;
    const std::string copy = Folder() + "saved";
    Require(store.Save(copy));
    win32::CRegistryStore again;
    Require(again.Load(copy));
    Require(SameStore(store, again, win32::GameRegistryKey));
    return 0;
}
