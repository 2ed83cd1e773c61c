// The report tells a set-up this run of the wizard wrote into the unit from
// one the unit held before, also when another unit of the type with the same
// serial number (as every simulated unit of a type has) takes its place on
// the line after a step was written.
#include "QVXProvisorUnitProgramTest.h"

#include "QVXCalLog.h"
#include "QVXCapturedMessages.h"

#include <string>
#include <vector>

namespace
{
constexpr int UNIT_TYPE = 49;

class ProvisorSetUpMadeInThisRunTest : public QVXProvisorUnitProgramTest
{
protected:
    ProvisorSetUpMadeInThisRunTest() : QVXProvisorUnitProgramTest(UNIT_TYPE, QVXFlowSetup::TAQUEL) {}

    // Each step's heading in the report, by the step's title.
    std::string Heading(const std::vector<LOG_ENTRY>& rows, const std::string& title) const
    {
        for (const LOG_ENTRY& row : rows)
            if (row.kind == LOG_ENTRY::Header && row.label.rfind(title, 0) == 0)
                return row.label;
        return std::string();
    }
};
} // namespace

TEST_F(ProvisorSetUpMadeInThisRunTest, AnotherUnitWithTheSameSerialNumberReadsAsSetUpBefore)
{
    QVXCapturedMessages messages;
    CProvisorDlg& dialog = Dialog();
    QVXRunEnvironmentStep(dialog, App(), 23.0, "ProvisorSameSerialEnvironment");
    ASSERT_EQ(dialog.Wizard().GetCurrentPage(), 2);
    dialog.NextButton()->click();
    for (int step = 0; step < 3 && dialog.Wizard().GetCurrentStep() != QVXProvisorWizard::HardwarePage;
         ++step)
        dialog.SkipButton()->click();
    ASSERT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::HardwarePage);
    const std::string before = QVXCalLog::FormatDate(IMAGE_DATE) + " (set up before this run)";

    const std::vector<LOG_ENTRY> written = QVXReportRows(dialog, "ProvisorSameSerialFirstUnit");
    const std::string environment = Heading(written, "Environmental Sensors");
    EXPECT_NE(environment.find("(set up in this run)"), std::string::npos) << environment;
    EXPECT_EQ(Heading(written, "Flow Sensor (Taquel)"), "Flow Sensor (Taquel) " + before);

    // Another unit of the type, as it left the factory, on the same line.
    QVXAnalyzerSimSetupImage::Install(simulator, IMAGE_DATE);
    const std::vector<LOG_ENTRY> other = QVXReportRows(dialog, "ProvisorSameSerialSecondUnit");
    for (const char* title : {"Environmental Sensors", "Flow Sensor (Taquel)"})
        EXPECT_EQ(Heading(other, title), std::string(title) + " " + before);
    dialog.reject();
}
