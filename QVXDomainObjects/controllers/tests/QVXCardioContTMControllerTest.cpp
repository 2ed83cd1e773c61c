/*
 * Checks the treadmill controller against simulated driver libraries: which files it agrees to
 * load, what it calls on them and how readings and errors come back. Initialize loads the library
 * and opens the port, Start sends the limits, and only then do set-points, stages or ramp steps
 * drive the belt. Speed goes to the driver in thousandths and grade in tenths. A stage sends its
 * speed at once but leaves its elevation to the next Poll, so the tests compare the probe's call
 * log after each step.
 */
#include "QVXCardioContTMController.h"

#include "QVXErgometerSimProbe.h"

#include "QVXCapturedReports.h"
#include "QVXExProtocol.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using Calls = std::vector<std::string>;

const char* const TREADMILL_DRIVER = "QVXErgometerSimTreadmill.so";

// The maxima of 16 and 25 differ from the controller's built-in 10 and 22, so a test can tell
// whether the device's limits or the defaults are in force. The controller finds each channel by
// its parameter ID.
QVXExternalDevice DriverTreadmill(const std::string& driver = TREADMILL_DRIVER)
{
    QVXExternalDevice device;
    device.SetID(5);
    device.SetDLL(driver);
    device.SetBaudRate(9600);
    device.SetDataBits(8);
    QVXExternalDeviceChannel speed;
    speed.SetParamsDefID(QVXCardioContTMController::SPEED_VARIABLE);
    speed.SetMin(1.5);
    speed.SetMax(16.0);
    QVXExternalDeviceChannel grade;
    grade.SetParamsDefID(QVXCardioContTMController::GRADE_VARIABLE);
    grade.SetMin(0.0);
    grade.SetMax(25.0);
    device.GetChannels().Append(speed);
    device.GetChannels().Append(grade);
    return device;
}

class QVXCardioContTMControllerTest : public ::testing::Test
{
protected:
    // A treadmill on the simulated driver, loaded and started.
    std::unique_ptr<QVXCardioContTMController> StartedTreadmill(QVXExProtocol* protocol = nullptr)
    {
        const QVXExternalDevice device = DriverTreadmill();
        auto treadmill = std::make_unique<QVXCardioContTMController>(&device, protocol);
        treadmill->SetCommandPause(std::chrono::milliseconds(0));
        probe.ergometer = treadmill.get();
        EXPECT_TRUE(
            treadmill->Initialize(QVX_ERGOMETER_PROGRAM_FOLDER, 3, &QVXErgometerSimProbe::Notify, &probe));
        EXPECT_TRUE(treadmill->Start());
        // Drops the calls made by loading and starting, so a test compares only what it causes
        // itself.
        probe.NewCalls();
        return treadmill;
    }

    QVXErgometerSimProbe probe{QVX_ERGOMETER_PROGRAM_FOLDER, TREADMILL_DRIVER};
};
} // namespace

TEST_F(QVXCardioContTMControllerTest, WithoutAUsableDeviceNothingIsLoaded)
{
    QVXExternalDevice noDriver = DriverTreadmill();
    noDriver.SetID(QVXCardioContTMController::NO_DRIVER_DEVICE_ID);
    for (const QVXExternalDevice* device : {&noDriver, static_cast<QVXExternalDevice*>(nullptr)})
    {
        QVXCardioContTMController treadmill(device, nullptr);
        treadmill.SetCommandPause(std::chrono::milliseconds(0));
        EXPECT_TRUE(
            treadmill.Initialize(QVX_ERGOMETER_PROGRAM_FOLDER, 3, &QVXErgometerSimProbe::Notify, &probe));
        EXPECT_TRUE(treadmill.Start());
        EXPECT_TRUE(treadmill.Stop());
        EXPECT_FALSE(treadmill.IsLibraryLoaded());
        EXPECT_DOUBLE_EQ(treadmill.GetMinimum(0), 1.5);
        // The device's own maxima of 16 and 25 are passed over, since without a driver the
        // built-in limits stay. Start and Stop still succeed and move the state, so a screen can
        // run with no treadmill connected.
        EXPECT_DOUBLE_EQ(treadmill.GetMaximum(0), 10.0);
        EXPECT_DOUBLE_EQ(treadmill.GetMinimum(1), 0.0);
        EXPECT_DOUBLE_EQ(treadmill.GetMaximum(1), 22.0);
        EXPECT_EQ(treadmill.GetType(), 2);
        EXPECT_EQ(treadmill.GetState(), 2);
    }
    EXPECT_EQ(probe.AllCalls(), Calls{});
}

TEST_F(QVXCardioContTMControllerTest, SerialSettingsAreFourteenLittleEndianBytes)
{
    QVXExternalDevice device;
    device.SetBaudRate(9600);
    device.SetDataBits(8);
    const QVXCardioContController::SerialRecord record =
        QVXCardioContController::BuildSerialRecord(3, device);
    // Port 3 comes first as 03 00, then 9600, which is 0x2580, as 80 25 00 00, then the 8 data
    // bits. The device sets no other serial option, so the rest is zero. The driver gets these
    // bytes as they stand, so their order and count must not change.
    const QVXCardioContController::SerialRecord expected = {0x03, 0x00, 0x80, 0x25, 0x00, 0x00, 0x08,
                                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(record, expected);
}

TEST_F(QVXCardioContTMControllerTest, InitialisingLoadsTheDriverAndStartingSendsTheLimits)
{
    const QVXExternalDevice device = DriverTreadmill();
    QVXCardioContTMController treadmill(&device, nullptr);
    treadmill.SetCommandPause(std::chrono::milliseconds(0));
    ASSERT_TRUE(treadmill.Initialize(QVX_ERGOMETER_PROGRAM_FOLDER, 3, &QVXErgometerSimProbe::Notify, &probe));
    EXPECT_TRUE(treadmill.IsLibraryLoaded());
    EXPECT_EQ(probe.NewCalls(), (Calls{"InitLib", "WhatDevice", "InitializeSerial 3 9600"}));
    EXPECT_TRUE(treadmill.Start());
    // Speed limits of 1.5 and 16.0 go out as 1500 and 16000, but the grade limit of 25.0 as 250.
    EXPECT_EQ(probe.NewCalls(), (Calls{"Start 16", "SetMinMaxSpeed 1500 16000", "SetMinMaxElevation 0 250"}));

    QVXCapturedReports reports;
    probe.Control("start-result", QVX_ERGOMETER_START_FAILED);
    EXPECT_FALSE(treadmill.Start());
    // A failed start ends there: the limits are not sent again, while the library loaded earlier
    // stays in use for the next attempt.
    EXPECT_EQ(probe.NewCalls(), (Calls{"Start 16"}));
    EXPECT_EQ(reports.Messages(), (Calls{"Failure starting device."}));
}

TEST_F(QVXCardioContTMControllerTest, OnlyBareNamesOfTheDriverFolderAreLoaded)
{
    // The first name leads back to the real driver, so only the check of the name itself can
    // refuse it. The last is built with its length of 6 to keep the zero byte inside; a library
    // call taking a C string would read it as plain x.so.
    const std::string refused[] = {"../drivers/QVXErgometerSimTreadmill.so",
                                   "/tmp/evil.so",
                                   "sub/x.so",
                                   "a\\b.so",
                                   "",
                                   "..",
                                   std::string("x.so\0y", 6)};
    for (const std::string& name : refused)
    {
        QVXCapturedReports reports;
        const QVXExternalDevice device = DriverTreadmill(name);
        QVXCardioContTMController treadmill(&device, nullptr);
        EXPECT_FALSE(treadmill.Initialize(QVX_ERGOMETER_PROGRAM_FOLDER, 3, nullptr, nullptr)) << name;
        ASSERT_EQ(reports.Messages().size(), 1u);
        // Searching backwards from position 0 finds the text only at the very start, so this tests
        // the beginning of the message and leaves the rest open.
        EXPECT_EQ(reports.Messages()[0].rfind("Driver file name refused: ", 0), 0u) << reports.Messages()[0];
        EXPECT_FALSE(treadmill.IsLibraryLoaded());
    }
    // An empty log over all the names shows that no driver function was reached, not even for a
    // name that leads to an existing file.
    EXPECT_EQ(probe.AllCalls(), Calls{});
}

TEST_F(QVXCardioContTMControllerTest, ARelativeProgramFolderIsRefusedWhateverTheWorkingFolder)
{
    // From the program folder a relative "drivers/" would find the driver.
    const std::filesystem::path working = std::filesystem::current_path();
    // The working folder belongs to the whole process and is put back after the loop. The checks
    // in between are EXPECTs, so a failed one does not leave the test before that happens.
    std::filesystem::current_path(QVX_ERGOMETER_PROGRAM_FOLDER);
    for (const std::string folder : {"", "./", "bin/.."})
    {
        QVXCapturedReports reports;
        const QVXExternalDevice device = DriverTreadmill();
        QVXCardioContTMController treadmill(&device, nullptr);
        EXPECT_FALSE(treadmill.Initialize(folder, 3, nullptr, nullptr)) << folder;
        // The whole list is compared, so a refusal must give exactly one report, with the folder
        // quoted as it was passed in.
        EXPECT_EQ(reports.Messages(), Calls{"Driver folder refused: \"" + folder +
                                            "\". Drivers load only from the program's own folder."});
        EXPECT_FALSE(treadmill.IsLibraryLoaded());
    }
    std::filesystem::current_path(working);
    EXPECT_EQ(probe.AllCalls(), Calls{});
}

TEST_F(QVXCardioContTMControllerTest, LoadFailuresAreReportedAndFreeTheLibrary)
{
    struct Case
    {
        std::string folder;
        std::string driver;
        // The probe switch that makes the driver fail, or null where the file itself is the cause.
        const char* option;
        std::string message;
    };
    const std::string program = QVX_ERGOMETER_PROGRAM_FOLDER;
    const std::string testProgram = QVX_ERGOMETER_TEST_PROGRAM_FOLDER;
    // The cases follow the order of loading: no such file, a function the library lacks, a failing
    // InitLib and last a failing serial port. Each gets one step further than the one before, and
    // each must end with the library freed.
    const Case cases[] = {
        {program, "Missing.so", nullptr, "AfxLoadLibrary failed: " + program + "drivers/Missing.so."},
        {testProgram, "QVXErgometerSimTreadmillNoMinMax.so", nullptr,
         "Failure getting pointers to library functions: " + testProgram +
             "drivers/QVXErgometerSimTreadmillNoMinMax.so."},
        {program, TREADMILL_DRIVER, "fail-initlib",
         "Failure initializing library: " + program + "drivers/" + TREADMILL_DRIVER + "."},
        {program, TREADMILL_DRIVER, "fail-serial", "Failure initializing serial port 3."},
    };
    for (const Case& test : cases)
    {
        // The switches outlast a case. Without this reset fail-initlib would still be on in the
        // last case, which would then fail before it reached the serial port.
        probe.Control("reset", 0);
        if (test.option != nullptr)
            probe.Control(test.option, 1);
        QVXCapturedReports reports;
        const QVXExternalDevice device = DriverTreadmill(test.driver);
        QVXCardioContTMController treadmill(&device, nullptr);
        EXPECT_FALSE(treadmill.Initialize(test.folder, 3, nullptr, nullptr));
        EXPECT_EQ(reports.Messages(), Calls{test.message});
        EXPECT_FALSE(treadmill.IsLibraryLoaded());
    }
}

TEST_F(QVXCardioContTMControllerTest, ADriverWithoutResetLoads)
{
    // Reset is an optional function of a driver, unlike the one missing from the NoMinMax library,
    // which makes loading fail. The controller's own Reset must therefore succeed with nothing to
    // call.
    const QVXExternalDevice device = DriverTreadmill("QVXErgometerSimTreadmillNoReset.so");
    QVXCardioContTMController treadmill(&device, nullptr);
    treadmill.SetCommandPause(std::chrono::milliseconds(0));
    EXPECT_TRUE(treadmill.Initialize(QVX_ERGOMETER_TEST_PROGRAM_FOLDER, 3, nullptr, nullptr));
    EXPECT_TRUE(treadmill.IsLibraryLoaded());
    EXPECT_TRUE(treadmill.Reset());
}

TEST_F(QVXCardioContTMControllerTest, StagesSendSpeedThenElevationAndASpeedOfZeroStopsTheBelt)
{
    QVXExProtocol protocol;
    protocol.SetRamp(false);
    QVXExProtocolStage stage;
    stage.SetSpeed(0.5);
    stage.SetGrade(4.0);
    protocol.GetStages().Append(stage);
    stage.SetSpeed(0.0);
    stage.SetGrade(10.0);
    protocol.GetStages().Append(stage);
    stage.SetSpeed(30.0);
    stage.SetGrade(40.0);
    protocol.GetStages().Append(stage);
    auto treadmill = StartedTreadmill(&protocol);

    treadmill->GoToStage(1);
    // 0.5 is below the device's minimum of 1.5 and is raised to it. The elevation is held back
    // here; the first Poll sends 4.0 as 40, and the second finds nothing left to send.
    EXPECT_EQ(probe.NewCalls(), (Calls{"SetSpeed 1500"}));
    treadmill->Poll();
    EXPECT_EQ(probe.NewCalls(), (Calls{"SetElevation 40"}));
    treadmill->Poll();
    EXPECT_EQ(probe.NewCalls(), Calls{});

    treadmill->GoToStage(2);
    treadmill->Poll();
    // Zero is not raised to the minimum as 0.5 was: it means stop. The stage's grade of 10 is not
    // sent either, even by the Poll that follows.
    EXPECT_EQ(probe.NewCalls(), (Calls{"Stop 16"}));

    // A stop drops an elevation still waiting for the next poll.
    treadmill->GoToStage(3);
    treadmill->Stop();
    treadmill->Poll();
    // The speed of 30 was cut to 16 and sent before the stop, but the elevation was still waiting
    // and never reaches the driver.
    EXPECT_EQ(probe.NewCalls(), (Calls{"SetSpeed 16000", "Stop 16"}));
}

TEST_F(QVXCardioContTMControllerTest, RampNeverSlowsAndClimbsHalfAPercentPerStep)
{
    auto treadmill = StartedTreadmill();
    treadmill->SetMinimum(0, 1.6);
    treadmill->SetupRamp(4.8, 10.0, 600);
    EXPECT_DOUBLE_EQ(treadmill->RampSpeed(300), 3.0);
    treadmill->RampStep(300);
    // One step moves the grade by 0.5, sent as 5, however far the profile is ahead.
    EXPECT_EQ(probe.NewCalls(), (Calls{"SetSpeed 4800", "SetElevation 5"}));
    treadmill->RampStep(300);
    // The same second again leaves the speed as it is, so only the grade goes out, now at 1.0.
    // Calling RampStep repeatedly is thus what brings the grade up to the profile.
    EXPECT_EQ(probe.NewCalls(), (Calls{"SetElevation 10"}));
    // The profile is behind the set-points: nothing is sent.
    treadmill->RampStep(1);
    EXPECT_EQ(probe.NewCalls(), Calls{});
}

TEST_F(QVXCardioContTMControllerTest, OneReadingRequestIsOutstandingPerChannel)
{
    auto treadmill = StartedTreadmill();
    probe.Control("silent", 1);
    treadmill->GetMeasured(0);
    treadmill->GetMeasured(0);
    // The second read finds the first request unanswered and sends no other, so a slow driver is
    // not flooded by a polling screen.
    EXPECT_EQ(probe.NewCalls(), (Calls{"GetSpeed"}));
    // A reported value both stores 2.5 and ends the wait, so the read after it returns 2.5 and
    // sends a new GetSpeed. The elevation keeps its own wait and is asked for independently.
    treadmill->SetMeasured(0, 2500);
    EXPECT_DOUBLE_EQ(treadmill->GetMeasured(0), 2.5);
    treadmill->GetMeasured(1);
    EXPECT_EQ(probe.NewCalls(), (Calls{"GetSpeed", "GetElevation"}));
}

TEST_F(QVXCardioContTMControllerTest, ReadingsComeBackThroughTheScreenAndTheStopEndsTheRun)
{
    auto treadmill = StartedTreadmill();
    EXPECT_TRUE(treadmill->SetSetpoint(0, 6.0));
    EXPECT_TRUE(treadmill->SetSetpoint(1, 30.0));
    // A direct set-point sends the elevation at once, unlike a stage, which leaves it to Poll. The
    // 30 is cut to the device's 25 and goes out as 250.
    EXPECT_EQ(probe.NewCalls(), (Calls{"SetSpeed 6000", "SetElevation 250"}));
    EXPECT_DOUBLE_EQ(treadmill->GetMeasured(0), 6.0);
    EXPECT_DOUBLE_EQ(treadmill->GetMeasured(1), 25.0);
    EXPECT_TRUE(treadmill->Stop());
    EXPECT_FALSE(probe.running);
    // The driver reports the stop as a device status, the last notification of the run.
    EXPECT_EQ(probe.notifications.back(), uint32_t(QVX_ERGOMETER_DEVICE_STATUS));
}

TEST(QVXCardioContControllerTest, DriverErrorsAreShownOnlyWhileRunning)
{
    QVXCardioContTMController treadmill(nullptr, nullptr);
    bool stopped = false;
    struct Case
    {
        uint32_t message;
        int32_t wParam;
        int32_t lParam;
        bool running;
        std::string shown;
    };
    // The first two cases differ only in the running flag, which alone decides whether the text is
    // shown. Code 99 has no text, so it gives an empty string even while running.
    const Case cases[] = {
        {QVX_ERGOMETER_SPEED_READING, 1, 4, true, "SetSpeed command still running."},
        {QVX_ERGOMETER_SPEED_READING, 1, 4, false, ""},
        {QVX_ERGOMETER_SPEED_COMMAND_ERROR, 1, 16, true, "Incorrct data format."},
        {QVX_ERGOMETER_GRADE_COMMAND_ERROR, 1, 32, true, "Device not responding."},
        {QVX_ERGOMETER_LOAD_READING, 1, 99, true, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(QVXCardioContController::HandleNotification(&treadmill, test.running, test.message,
                                                              test.wParam, test.lParam, stopped),
                  test.shown);
    // The stop comes back through the reference argument, not through the returned text: a device
    // status of 256 sets it, and the caller can then end its run.
    QVXCardioContController::HandleNotification(&treadmill, true, QVX_ERGOMETER_DEVICE_STATUS, 0, 256,
                                                stopped);
    EXPECT_TRUE(stopped);
}
