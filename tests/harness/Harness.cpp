/*
 * Gives each test a freshly reset platform whose files all lie in its temporary folder. SetUp
 * resets first, then makes the folders, redirects the platform to them and at last records the
 * install location, which needs both paths set. The file and registry helpers work on those same
 * paths and report failures as test assertions.
 */
#include "tests/harness/Harness.h"

#include "platform/com/testing.h"
#include "platform/win32/RegistryStore.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{
void ResetPlatform()
{
    win32test::Reset();
    comtest::Reset();
}
} // namespace

void harness::CHarnessTest::SetUp()
{
    ResetPlatform();
    m_install = m_folder / "install";
    m_registry = m_folder / "registry";
    const std::string runtime = m_folder / "run";
    std::filesystem::create_directory(m_install);
    // mkdir makes one level only, and mode 0700 keeps the folder to its owner. A failure here
    // returns from SetUp before the platform is redirected.
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);

    win32test::UseRegistryFile(m_registry);
    win32test::UseRuntimeDirectory(runtime);
    win32test::UseSdlWindows(false);
    win32test::RecordMessageBoxes(true);
    win32test::CaptureDebugOutput(true);
    m_clock = &win32test::UseFakeClock();
    SetRegistryValue(win32::GameLocationValue, m_install);
}

void harness::CHarnessTest::TearDown()
{
    ResetPlatform();
    m_clock = nullptr;
}

void harness::CHarnessTest::WriteInstallFile(const std::string& name, const std::string& bytes) const
{
    std::ofstream file(InstallPath(name), std::ios::binary | std::ios::trunc);
    file << bytes;
    ASSERT_TRUE(file.good()) << InstallPath(name);
}

std::string harness::CHarnessTest::ReadInstallFile(const std::string& name) const
{
    std::ifstream file(InstallPath(name), std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened gives an empty string, just as an empty file does.
    bytes << file.rdbuf();
    return bytes.str();
}

void harness::CHarnessTest::SetRegistryValue(const std::string& name,
                                             const std::optional<std::string>& data) const
{
    // The store is loaded, changed and saved on each call, so a test can change one value and keep
    // those set earlier, such as the location from SetUp.
    win32::CRegistryStore store;
    ASSERT_TRUE(store.Load(m_registry));
    ASSERT_TRUE(store.SetValue(win32::GameRegistryKey, name, data));
    ASSERT_TRUE(store.Save(m_registry));
}

void harness::CHarnessTest::RemoveRegistryValue(const std::string& name) const
{
    win32::CRegistryStore store;
    ASSERT_TRUE(store.Load(m_registry));
    store.RemoveValue(win32::GameRegistryKey, name);
    ASSERT_TRUE(store.Save(m_registry));
}
