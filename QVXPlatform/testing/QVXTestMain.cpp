#include "QVXTestFolder.h"

#include "QVXSettingsHive.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
std::string scratchRoot;
std::atomic<int> folderCounter{0};
} // namespace

QVXTestFolder::QVXTestFolder()
{
    m_path = scratchRoot + "f" + std::to_string(folderCounter++) + "/";
    std::filesystem::create_directories(m_path);
}

QVXTestFolder::~QVXTestFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string QVXReadWholeFile(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

void QVXWriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream output(path, std::ios::binary | std::ios::trunc);
    output << text;
}

QVXFreshSettings::QVXFreshSettings()
{
    setenv("QVX_HOME", m_home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    QVXResetSettingsHives();
}

QVXFreshSettings::~QVXFreshSettings()
{
    QVXResetSettingsHives();
    setenv("QVX_HOME", (scratchRoot + "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratchRoot + "config").c_str(), 1);
}

int main(int argc, char** argv)
{
    // Every run works in a scratch folder of its own, never in the user's
    // settings or the machine's data.
    std::string pattern = (std::filesystem::temp_directory_path() / "qvx-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 2;
    scratchRoot = pattern + "/";
    setenv("QVX_HOME", (scratchRoot + "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratchRoot + "config").c_str(), 1);
    setenv("LC_ALL", "C", 1);

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(scratchRoot, ignored);
    return result;
}
