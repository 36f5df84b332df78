// The registry calls over the text store (platform/win32/RegistryStore.h). Only the local machine's
// keys exist and they open for reading only; an open key holds the values as they were when it was
// opened. Every value is a string (REG_SZ) and is handed out with its terminating zero.
#include "platform/win32/RegistryStore.h"
#include "platform/win32/detail.h"
#include "platform/win32/testing.h"

#include <cstring>
#include <map>
#include <strings.h>

namespace
{
std::map<std::uintptr_t, win32::CRegistryKey> g_openKeys;
std::uintptr_t g_nextKey = 0x1000;

const win32::CRegistryValue* FindValue(const win32::CRegistryKey& key, const char* name)
{
    const std::string wanted = name ? name : "";
    for (const win32::CRegistryValue& value : key.values)
        if (strcasecmp(value.name.c_str(), wanted.c_str()) == 0)
            return &value;
    return nullptr;
}
} // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, DWORD access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (key != HKEY_LOCAL_MACHINE)
        return ERROR_INVALID_HANDLE;
    if (access & ~KEY_READ)
        return ERROR_ACCESS_DENIED;
    const std::string path = win32::RegistryStorePath();
    win32::CRegistryStore store;
    if (path.empty() || !store.Load(path))
        return ERROR_CANTREAD;
    const win32::CRegistryKey* found = store.FindKey(subKey ? subKey : "");
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    const std::uintptr_t handle = g_nextKey++;
    g_openKeys[handle] = *found;
    *result = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize)
{
    const auto open = g_openKeys.find(reinterpret_cast<std::uintptr_t>(key));
    if (open == g_openKeys.end())
        return ERROR_INVALID_HANDLE;
    if (reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    const win32::CRegistryValue* value = FindValue(open->second, valueName);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = REG_SZ;
    const DWORD needed = value->data ? static_cast<DWORD>(value->data->size() + 1) : 0;
    if (!data)
    {
        // Only the size was asked for.
        if (dataSize)
            *dataSize = needed;
        return ERROR_SUCCESS;
    }
    if (*dataSize < needed)
    {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        std::memcpy(data, value->data->c_str(), needed);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    return g_openKeys.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void win32test::UseRegistryFile(const std::string& path)
{
    win32::detail::g_registryOverride = path;
}

void win32::detail::ResetRegistry()
{
    g_openKeys.clear();
    g_registryOverride.clear();
}
