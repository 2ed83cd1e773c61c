/*
 * Runs a DriverLINX request library against a simulated board, so that neither hardware nor a
 * driver is needed. Each test starts from a fresh board, a library built on it and a request that
 * already passes validation. The calls write into that request, so later checks in a test often
 * rely on what earlier calls left there. Return codes tell which step refused, and captured
 * reports show which refusals also produce a message.
 */
#include "DrvVCLib.h"

#include "QVXCapturedReports.h"
#include "QVXDriverLinxSim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The least that passes ValidateSR: the right record size and an owner window other than 0.
DrvLnxServiceRequest ValidRequest()
{
    DrvLnxServiceRequest request;
    request.size = DrvLnxServiceRequest::RECORD_SIZE;
    request.ownerWindow = 5;
    return request;
}

class DrvVCLibTest : public ::testing::Test
{
protected:
    // Must stay declared before lib: members are built in this order, and lib is constructed from
    // the board.
    QVXDriverLinxSim board;
    DrvVCLib lib{board};
    DrvLnxServiceRequest request = ValidRequest();
};
} // namespace

TEST_F(DrvVCLibTest, ARequestIsCheckedForPresenceOwnerAndSize)
{
    QVXCapturedReports reports;
    EXPECT_EQ(lib.ValidateSR(&request), DRVVC_SUCCESS);
    DrvLnxServiceRequest noOwner = ValidRequest();
    noOwner.ownerWindow = 0;
    EXPECT_EQ(lib.ValidateSR(&noOwner), DRVVC_NO_WINDOW);
    DrvLnxServiceRequest wrongSize = ValidRequest();
    wrongSize.size = 180;
    EXPECT_EQ(lib.ValidateSR(&wrongSize), DRVVC_BAD_SR_SIZE);
    // A missing window and a wrong size are told by the return code alone; the null request below
    // also produces a message.
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(lib.ValidateSR(nullptr), DRVVC_NO_SR);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"SR object does not exist."});
}

TEST_F(DrvVCLibTest, TheSubsystemModeComesFromTheRequestOrTheDescriptor)
{
    struct Case
    {
        int subsystem;
        bool polled;
        bool mode2;
        bool mode3;
        int result;
        uint32_t mode;
    };
    // Polling gives mode 1 without any descriptor support, mode 2 wins where modes 2 and 3 are
    // both supported, and mode 3 is the fallback. With none of them the call fails and mode stays
    // 0.
    const Case cases[] = {
        {1, true, false, false, DRVVC_SUCCESS, 1}, {1, false, true, true, DRVVC_SUCCESS, 2},
        {3, false, false, true, DRVVC_SUCCESS, 3}, {2, false, false, false, DRVVC_NO_MODE, 0},
        {5, false, true, false, DRVVC_NO_MODE, 0}, // subsystem 5 never has mode 2
        {5, false, false, true, DRVVC_SUCCESS, 3},
    };
    for (const Case& test : cases)
    {
        QVXDriverLinxSim scripted;
        scripted.SetModeSupported(test.subsystem, 2, test.mode2);
        scripted.SetModeSupported(test.subsystem, 3, test.mode3);
        DrvVCLib scriptedLib(scripted);
        DrvLnxServiceRequest asked = ValidRequest();
        // Starts away from 0, so that the check below proves the set-up resets it.
        asked.operation = 4;
        EXPECT_EQ(scriptedLib.SetupSRSubsystem(&asked, 0, test.subsystem, test.polled), test.result)
            << test.subsystem;
        EXPECT_EQ(asked.mode, test.mode) << test.subsystem;
        EXPECT_EQ(asked.subsystem, uint32_t(test.subsystem));
        EXPECT_EQ(asked.operation, 0u);
        // Holds for the failing rows too: no descriptor stays taken when no mode is found.
        EXPECT_EQ(scripted.GetDescriptorsHeld(), 0);
    }

    QVXCapturedReports reports;
    EXPECT_EQ(lib.SetupSRSubsystem(&request, 0, 6, true), DRVVC_INVALID_SUBSYSTEM);
    EXPECT_EQ(lib.SetupSRSubsystem(nullptr, 0, 1, true), DRVVC_NO_SR);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid subsystem: 6.", "SR object does not exist."}));
}

TEST_F(DrvVCLibTest, ModeQueriesAnswerTheFailingStep)
{
    QVXCapturedReports reports;
    // The two flags refuse different steps, first the handle and then the descriptor behind it,
    // and each step has its own error code.
    board.SetRefuseDescriptor(true, false);
    EXPECT_EQ(lib.SubsystemSupportsMode2(&request, 1, 0), DRVVC_NO_LDD_HANDLE);
    board.SetRefuseDescriptor(false, true);
    EXPECT_EQ(lib.SubsystemSupportsMode3(&request, 1, 0), DRVVC_NO_LDD);
    board.SetRefuseDescriptor(false, false);
    // 0 is a plain no and the 1 below a yes, so a caller must tell both from the error codes.
    EXPECT_EQ(lib.SubsystemSupportsMode2(&request, 1, 0), 0);
    board.SetModeSupported(1, 2, true);
    EXPECT_EQ(lib.SubsystemSupportsMode2(&request, 1, 0), 1);
    request.size = 0;
    EXPECT_EQ(lib.SubsystemSupportsMode2(&request, 1, 0), DRVVC_BAD_SR_SIZE);
    // The size is still 0, yet the subsystem error comes back: the subsystem is checked before the
    // request.
    EXPECT_EQ(lib.SubsystemSupportsMode2(&request, 0, 0), DRVVC_INVALID_SUBSYSTEM);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid subsystem: 0."});

    const std::vector<uint8_t>* ldd = nullptr;
    intptr_t handle = 3;
    EXPECT_EQ(lib.ReleaseLDD(ldd, handle), DRVVC_NO_LDD);
    // An empty image will do, since a pointer that is not null is enough to get as far as the
    // handle check.
    const std::vector<uint8_t> image;
    ldd = &image;
    handle = 0;
    EXPECT_EQ(lib.ReleaseLDD(ldd, handle), DRVVC_NO_LDD_HANDLE);
    EXPECT_EQ(reports.Messages().back(), "LDD handle does not exist.");
}

TEST_F(DrvVCLibTest, BuffersAreAllocatedByModeAndTheOldListFreed)
{
    request.mode = 2;
    lib.SetupSRBuffers(&request, 2, 50, 2, 0, 1);
    ASSERT_TRUE(request.buffers);
    EXPECT_EQ(request.buffers->count, 2);
    EXPECT_EQ(request.buffers->kind, 1);
    EXPECT_EQ(request.buffers->bufferBytes, 200u); // the simulated driver: 2 bytes a sample
    // A copy, because the next set-up replaces the list that holds these handles.
    const std::vector<uint32_t> first = request.buffers->handles;
    ASSERT_EQ(first.size(), 2u);

    request.mode = 3;
    lib.SetupSRBuffers(&request, 1, 10, 1, 0, 1);
    EXPECT_EQ(board.GetFreedBuffers(), first);
    // In mode 0 the list still has its one entry, but the handle in it is 0.
    request.mode = 0;
    lib.SetupSRBuffers(&request, 1, 10, 1, 0, 1);
    ASSERT_TRUE(request.buffers);
    EXPECT_EQ(request.buffers->handles, std::vector<uint32_t>{0});
    // Asking for no buffers leaves the request without a list, not with an empty one.
    lib.SetupSRBuffers(&request, 0, 0, 0, 0, 0);
    EXPECT_FALSE(request.buffers);

    const auto allocations = board.GetAllocations();
    // Two buffers for mode 2 and one for mode 3 make three, so index 0 shows the flags of mode 2
    // and index 2 those of mode 3.
    ASSERT_EQ(allocations.size(), 3u);
    EXPECT_EQ(allocations[0].flags, 104);
    EXPECT_EQ(allocations[2].flags, 12);
}

TEST_F(DrvVCLibTest, AnAnalogInputIsSetUpForOnePolledValue)
{
    ASSERT_EQ(lib.SetupAnalogInput(&request, 0, 5, -1.0f, 1, true), DRVVC_SUCCESS);
    EXPECT_EQ(request.mode, 1u);
    EXPECT_EQ(request.channelCount, 1);
    EXPECT_EQ(request.channel, 5);
    EXPECT_EQ(request.gainCode, QVXDriverLinxSim::GAIN_CODE_BIPOLAR);
    EXPECT_EQ(request.flags, DrvVCLib::SINGLE_VALUE_FLAGS);
    EXPECT_FALSE(request.buffers);
    EXPECT_EQ(board.GetGainsAsked(), std::vector<float>{-1.0f});

    // Only the analog subsystems take a gain code.
    lib.SetupSRChannel(&request, 0, 3, 2, -1.0f);
    EXPECT_EQ(request.gainCode, 0);
    // Still the one question from the set-up above: the driver was not asked for this subsystem's
    // gain.
    EXPECT_EQ(board.GetGainsAsked().size(), 1u);

    QVXCapturedReports reports;
    EXPECT_EQ(lib.SetupAnalogInput(&request, 0, -1, -1.0f, 1, true), DRVVC_INVALID_DATA);
    EXPECT_EQ(lib.SetupAnalogInput(&request, 0, 0, -1.0f, 9, true), DRVVC_INVALID_SUBSYSTEM);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid Channel: -1.", "Invalid subsystem: 9."}));
}

TEST_F(DrvVCLibTest, ASampleIsReadBackWithoutChangingTheRequest)
{
    uint16_t resultCode = 99;
    ASSERT_EQ(board.OpenDriver(request.ownerWindow, "KPCI3100"), 7);
    EXPECT_EQ(lib.InitializeDevice(&request, 0, resultCode), DRVVC_SUCCESS);
    EXPECT_EQ(resultCode, 0);
    EXPECT_EQ(request.operation, DrvVCLib::OPERATION_INITIALISE);

    board.SetChannelVolts(2, 3.75f);
    ASSERT_EQ(lib.SetupAnalogInput(&request, 0, 2, -1.0f, 1, true), DRVVC_SUCCESS);
    board.Execute(request);
    // The second element catches a read that writes more than the one value asked for.
    float volts[2] = {0.0f, 0.0f};
    EXPECT_EQ(lib.ReadSingleValue(&request, volts, 0, 1, 1), DRVVC_SUCCESS);
    EXPECT_EQ(volts[0], 3.75f);
    EXPECT_EQ(volts[1], 0.0f);
    // The read reached the board as operation 12, the last in the list below, yet the request
    // keeps the 0 and the flags of its set-up.
    EXPECT_EQ(request.operation, 0u);
    EXPECT_EQ(request.flags, DrvVCLib::SINGLE_VALUE_FLAGS);
    EXPECT_EQ(board.GetOperations(), (std::vector<uint32_t>{4, 0, 12}));

    // The Execute above was sample 1, so the next one is the first to fail. Its code 0x42 is the
    // 66 in the text below.
    board.FailFromSample(2, 0x42);
    board.Execute(request);
    // A marker that a failed read must leave alone.
    volts[0] = -1.0f;
    EXPECT_EQ(lib.ReadSingleValue(&request, volts, 0, 1, 1), DRVVC_READ_FAILED);
    EXPECT_EQ(request.resultCode, 0x42);
    EXPECT_EQ(volts[0], -1.0f);
    std::string text;
    EXPECT_EQ(lib.GetResultText(&request, &text, QVXDriverLinx::RESULT_TEXT_SIZE), 0x42);
    EXPECT_EQ(text, "Board error 66");

    QVXCapturedReports reports;
    EXPECT_EQ(lib.ReadSingleValue(&request, nullptr, 0, 1, 1), DRVVC_INVALID_DATA);
    EXPECT_EQ(lib.GetResultText(&request, nullptr, 80), DRVVC_INVALID_DATA);
    request.ownerWindow = 0;
    EXPECT_EQ(lib.InitializeDevice(&request, 0, resultCode), DRVVC_NO_WINDOW);
    // The refused call still hands back the result code held in the request, here that of the
    // failed read.
    EXPECT_EQ(resultCode, 0x42);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Data object does not exist.", "Status object does not exist."}));
}
