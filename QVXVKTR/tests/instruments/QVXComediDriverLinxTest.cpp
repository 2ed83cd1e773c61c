/*
 * Walks one request record through the library's calls, from device initialisation to a single
 * read, with the driver built on a path that does not exist, and checks that calls return success
 * while the record carries the failure.
 */
#include "DrvVCLib.h"
#include "QVXDriverLinx.h"

#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <string>

// The board backend of this build, on a machine without the board: every
// request is answered, none with a value.
TEST(QVXComediDriverLinxTest, AnAbsentBoardAnswersEveryRequestWithoutAValue)
{
    QVXFreshSettings settings;
    QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports")
        .SetValue("KPCI3100", QVXSettingsValue::String("/nonexistent/comedi7"));
    // The port setting is stored before the driver is made and opened under the same name,
    // "KPCI3100".
    std::unique_ptr<QVXDriverLinx> driver = QVXMakeDriverLinx();
    if (!driver)
        GTEST_SKIP() << "built without an analog-input board backend";

    EXPECT_EQ(driver->OpenDriver(1, "KPCI3100"), 0);
    DrvVCLib lib(*driver);
    DrvLnxServiceRequest request;
    request.size = DrvLnxServiceRequest::RECORD_SIZE;
    request.ownerWindow = 1;
    uint16_t resultCode = 0;
    EXPECT_EQ(lib.InitializeDevice(&request, 0, resultCode), DRVVC_SUCCESS);
    EXPECT_NE(resultCode, QVXDriverLinx::RESULT_OK);
    ASSERT_EQ(lib.SetupAnalogInput(&request, 0, 0, -1.0f, 1, true), DRVVC_SUCCESS);
    driver->Execute(request);
    // 7.0 is a marker: a failed read must leave the caller's variable alone, and no reading is
    // expected to give this value.
    float volts = 7.0f;
    EXPECT_EQ(lib.ReadSingleValue(&request, &volts, 0, 1, 1), DRVVC_READ_FAILED);
    EXPECT_EQ(volts, 7.0f);
    std::string text;
    lib.GetResultText(&request, &text, QVXDriverLinx::RESULT_TEXT_SIZE);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(lib.SubsystemSupportsMode2(&request, 1, 0), DRVVC_NO_LDD_HANDLE);
}
