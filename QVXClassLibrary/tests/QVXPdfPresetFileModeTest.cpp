#include "QVXGlobalHelpers.h"

#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

// The PDF preset names the file after the patient and the visit; the user's
// settings file keeps it while the reports screen is open (and after a
// program that was stopped): that file is its owner's alone, whatever the
// file-creation mask.
TEST(QVXPdfPresetFileMode, TheSettingsFileThatNamesAPatientsReportIsItsOwnersAlone)
{
    QVXFreshSettings settings;
    QVXTestFolder reports;
    ASSERT_TRUE(QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\Stravo\\General")
                    .SetValue("strPDFOutputPath", QVXSettingsValue::String(reports.Path())));
    const mode_t mask = ::umask(022);
    const bool preset = SetPDFOutputFile("Okafor_Apr_08_2024_09_30_00_Spirometry");
    ::umask(mask);
    ASSERT_TRUE(preset);
    struct stat status = {};
    ASSERT_EQ(::stat(QVXUserSettings()->FilePath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}
