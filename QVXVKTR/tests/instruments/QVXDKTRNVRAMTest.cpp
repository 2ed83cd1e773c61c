/*
 * Checks the two image formats that carry hardware set-up records to and from bytes. A blob image
 * holds one segment as a length, its data and a check byte, padded to a multiple of 16; a set-up
 * image holds four checked sections in 256 bytes. Both are stored inverted, so the tests invert
 * either the bytes they expect or the image they look into. The round trips build an image from a
 * filled record, parse it into a fresh one and compare the two. The damage tests spoil a good
 * image and expect one message and an unchanged record.
 */
#include "QVXDKTRNVRAM.h"
#include "QVXDKTRNVRAMSetup.h"
#include "QVXHwSetupSettings.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A set-up record with its entries, all empty.
QVXHwSetupSettings Record()
{
    QVXHwSetupSettings setup;
    setup.AddEntries();
    return setup;
}

// Works on a copy, so the caller's image stays as it was. Inversion undoes itself: 3 becomes 252
// and a second pass gives 3 again, so the same helper makes expected images and opens built ones.
std::vector<uint8_t> Inverted(std::vector<uint8_t> bytes)
{
    InvertBytes(bytes);
    return bytes;
}

// A record whose segment 102 holds a few flow set-up values.
QVXHwSetupSettings FlowRecord()
{
    QVXHwSetupSettings setup = Record();
    // BuildImage picks entries by their segment number, so a value set below travels in the blob
    // because its id is listed here.
    for (int id : {HWS_FlowSetupDate, HWS_FSTSyringeVol, HWS_FlowInsLoSqrtGain, HWS_FSTTargFlows})
        setup.SetEntrySegment(id, 102);
    setup.SetDateTime(HWS_FlowSetupDate, QVXOleDateTime(2026, 3, 4, 10, 20, 30));
    setup.SetDouble(HWS_FSTSyringeVol, 3.0);
    setup.SetDouble(HWS_FlowInsLoSqrtGain, 1.25);
    setup.SetIntArray(HWS_FSTTargFlows, {1, 2, 4});
    return setup;
}

// A record with a value in every field of the version-100 layout.
QVXHwSetupSettings FullRecord(int hwType)
{
    QVXHwSetupSettings setup = Record();
    setup.SetDateTime(HWS_HwSetupDate, QVXOleDateTime(2025, 12, 1, 8, 0, 0));
    setup.SetInt(HWS_HwType, hwType);
    setup.SetInt(HWS_HwTab, 3);
    setup.SetString(HWS_HwSerialNum, "SN-000123");
    setup.SetDateTime(HWS_EnvSetupDate, QVXOleDateTime(2025, 12, 2, 9, 15, 0));
    setup.SetDouble(HWS_EnvTempOffsetV, 0.5);
    setup.SetDouble(HWS_EnvTempGain, 25.0);
    setup.SetDouble(HWS_EnvBaroOffsetV, -0.25);
    setup.SetDouble(HWS_EnvBaroGain, 180.0);
    setup.SetDouble(HWS_EnvRHumOffsetV, 0.125);
    setup.SetDouble(HWS_EnvRHumGain, 30.0);
    // Types 32 and 65 keep their flow values under ids of their own. The date, syringe volume and
    // algorithm lie 200 higher, and the gains, phase difference and lists 100 higher, so the two
    // shifts must not be swapped.
    const bool dc = hwType == 32 || hwType == 65;
    const int shift = dc ? 200 : 0;
    const int tableShift = dc ? 100 : 0;
    setup.SetDateTime(HWS_FlowSetupDate + shift, QVXOleDateTime(2025, 12, 3, 10, 0, 0));
    setup.SetDouble(HWS_FlowInsLoSqrtGain + tableShift, 1.5);
    setup.SetDouble(HWS_FlowExpHiSqrtGain + tableShift, 7.0);
    // A negative value with three decimals shows how the scaled field rounds: it reads back as
    // -1.233.
    setup.SetDouble(HWS_FlowInsPhaseDiff + tableShift, -1.234);
    setup.SetDouble(HWS_FSTSyringeVol + shift, 3.0);
    setup.SetInt(HWS_FSTAlgorithm + shift, 2);
    setup.SetIntArray(HWS_FSTTargFlows + tableShift, {1, 2, 4, 8, 12});
    // Two elements instead of five, one of them negative, exercise both the zero fill and the sign
    // of the stored integers.
    setup.SetIntArray(HWS_FSTExpStrokeVolts + tableShift, {-5, 7});
    setup.SetDateTime(HWS_CO2SetupDate, QVXOleDateTime(2025, 12, 4, 11, 30, 0));
    setup.SetDouble(HWS_CO2SetupBarommHg, 745.5);
    setup.SetDouble(HWS_CO2HiSampPr, 12.345);
    setup.SetString(HWS_CO2SerialNum, "CO2-77");
    setup.SetString(HWS_O2SerialNum, "O2-88");
    setup.SetDouble(HWS_CO2HiGain, 2.5);
    setup.SetDouble(HWS_CO2HiRespTime, 0.08);
    setup.SetDouble(HWS_O2HiOffset, -0.75);
    setup.SetDouble(HWS_O2HiPhaseDelay, 0.321);
    return setup;
}
} // namespace

TEST(QVXDKTRNVRAMTest, BlobImageIsPaddedToTheNextMultipleOfSixteenAboveItsFrame)
{
    struct Case
    {
        int dataBytes;
        size_t imageBytes;
    };
    // The frame adds three bytes to the data: two of length and one of check. 12 + 3 = 15 fits in
    // 16, but 13 + 3 = 16 goes on to 32, because an image that is exactly full still gets another
    // block. In the same way 29 + 3 = 32 gives 48 and 45 + 3 = 48 gives 64.
    for (Case c : {Case{12, 16}, Case{13, 32}, Case{0, 16}, Case{29, 48}, Case{30, 48}, Case{45, 64}})
    {
        std::vector<uint8_t> image =
            QVXDKTRNVRAM::FrameData(102, std::vector<uint8_t>(size_t(c.dataBytes), 7));
        EXPECT_EQ(image.size(), c.imageBytes) << c.dataBytes;
        // The padding is zero before inversion.
        EXPECT_EQ(image.back(), 255) << c.dataBytes;
    }
}

TEST(QVXDKTRNVRAMTest, BlobImageOfThreeBytesIsStoredInvertedWithItsCheckByte)
{
    // Before inversion the image is the length 3 with its low byte first, the three data bytes and
    // the check byte 97. Ten zeros then fill it up to 16, and they become 255 when stored.
    std::vector<uint8_t> expected = {3, 0, 1, 2, 3, 97};
    expected.resize(16, 0);
    EXPECT_EQ(QVXDKTRNVRAM::FrameData(100, {1, 2, 3}), Inverted(expected));
}

TEST(QVXDKTRNVRAMTest, BlobImageCarriesItsSegmentAcrossToAnotherRecord)
{
    QVXHwSetupSettings written = FlowRecord();
    // This id was not given segment 102, so its text must stay out of the image. The check at the
    // end of the test finds it empty in the other record.
    written.SetString(HWS_HwSerialNum, "not in segment 102");
    std::vector<uint8_t> image;
    QVXDKTRNVRAM(51).BuildImage(102, image, &written);
    EXPECT_EQ(image.size() % 16, 0u);

    QVXHwSetupSettings read = Record();
    ASSERT_TRUE(QVXDKTRNVRAM(51).ParseImage(102, image, &read));
    EXPECT_EQ(read.GetString(HWS_FlowSetupDate), written.GetString(HWS_FlowSetupDate));
    EXPECT_DOUBLE_EQ(read.GetDouble(HWS_FSTSyringeVol), 3.0);
    EXPECT_DOUBLE_EQ(read.GetDouble(HWS_FlowInsLoSqrtGain), 1.25);
    EXPECT_EQ(read.GetString(HWS_FSTTargFlows), written.GetString(HWS_FSTTargFlows));
    EXPECT_EQ(read.GetString(HWS_HwSerialNum), "");
}

TEST(QVXDKTRNVRAMTest, EmptyBlobImageParsesWithoutApplyingAnything)
{
    QVXHwSetupSettings setup = FlowRecord();
    std::vector<uint8_t> image(32, 0);
    // Two stored bytes of 255 invert to 0, a blob length of zero. Such an image counts as a
    // success with nothing to apply, so the syringe volume stays 3.0 and no message is raised.
    image[0] = 255;
    image[1] = 255;
    QVXCapturedReports reports;
    EXPECT_TRUE(QVXDKTRNVRAM(51).ParseImage(102, image, &setup));
    EXPECT_DOUBLE_EQ(setup.GetDouble(HWS_FSTSyringeVol), 3.0);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXDKTRNVRAMTest, DamagedBlobImageIsRefusedAndTheRecordKeepsItsValues)
{
    QVXHwSetupSettings source = FlowRecord();
    // The image carries 1.0 while the receiving record holds 3.0. A parser that applied values
    // before it had checked the image would therefore show up as a 1.0 in the record.
    source.SetDouble(HWS_FSTSyringeVol, 1.0);
    std::vector<uint8_t> image;
    QVXDKTRNVRAM(51).BuildImage(102, image, &source);
    // Undoes the inversion of the low length byte. This is the whole length only while the data
    // stays below 256 bytes, as it does for these few values.
    const int length = 255 - image[0];

    std::vector<uint8_t> badCheck = image;
    // The check byte follows the two length bytes and the data, so it sits at index 2 + length.
    badCheck[size_t(2 + length)] ^= 1;
    std::vector<uint8_t> badData = image;
    badData[5] ^= 0x10;
    // Ends just before the check byte: the data is complete, but the frame is one byte short and
    // must be refused for its size, not its checksum.
    std::vector<uint8_t> cut(image.begin(), image.begin() + 2 + length);
    struct Case
    {
        std::vector<uint8_t> image;
        std::string message;
    };
    const Case cases[] = {
        {badCheck, "DKTR NVRAM checksum error!"},
        {badData, "DKTR NVRAM checksum error!"},
        {cut, "DKTR NVRAM blob size is " + std::to_string(cut.size()) + " too small!"},
        {{0, 0}, "DKTR NVRAM blob size is 2 too small!"},
        {{}, "DKTR NVRAM blob size is 0 too small!"},
    };
    for (const Case& c : cases)
    {
        QVXHwSetupSettings setup = FlowRecord();
        // Made anew for each case, so the comparison below also proves that a damaged image raises
        // exactly one message.
        QVXCapturedReports reports;
        EXPECT_FALSE(QVXDKTRNVRAM(51).ParseImage(102, c.image, &setup)) << c.message;
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{c.message});
        EXPECT_DOUBLE_EQ(setup.GetDouble(HWS_FSTSyringeVol), 3.0);
    }
}

TEST(QVXDKTRNVRAMTest, SetupImageIsTwoHundredFiftySixBytesOfFourCheckedSections)
{
    QVXHwSetupSettings setup = FullRecord(20);
    std::vector<uint8_t> image;
    QVXDKTRNVRAMSetup(20).BuildImage(100, image, &setup);
    ASSERT_EQ(image.size(), 256u);
    std::vector<uint8_t> plain = Inverted(image);
    // The check bytes of this record, worked out apart from the code:
    // the low byte of the sum of (k + 3) XOR payload[k].
    struct Section
    {
        int length;
        uint8_t check;
    };
    size_t start = 0;
    // The four lengths add up to 32 + 32 + 96 + 80 = 240, which puts the sections at offsets 0,
    // 32, 64 and 160 and leaves the last 16 bytes of the image as zeros.
    for (const Section& section : {Section{32, 88}, Section{32, 140}, Section{96, 58}, Section{80, 158}})
    {
        // The stored length has its high byte first and does not count its own two bytes, so a
        // section of 32 bytes stores 30 and one of 96 stores 94. The check byte comes next and the
        // payload starts at offset 3.
        EXPECT_EQ(plain[start] << 8 | plain[start + 1], section.length - 2);
        EXPECT_EQ(plain[start + 2], section.check) << start;
        start += size_t(section.length);
    }
    // Small payloads: 3 + 4 + 5, and (3 XOR 255) + (4 XOR 1) = 257.
    const uint8_t zeros[3] = {0, 0, 0};
    const uint8_t pair[2] = {255, 1};
    EXPECT_EQ(QVXDKTRNVRAMSetup::SectionCheckByte(zeros, 3), 12);
    EXPECT_EQ(QVXDKTRNVRAMSetup::SectionCheckByte(pair, 2), 1);
    for (size_t index = 240; index < 256; ++index)
        EXPECT_EQ(plain[index], 0) << index;
    // HwType 20 at offset 8 of section 1, big-endian; the serial number at 12.
    EXPECT_EQ(plain[8], 0);
    EXPECT_EQ(plain[9], 20);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&plain[12]), 9), "SN-000123");
    // FSTAlgorithm (section 3, offset 37) and element 0 of FSTExpStrokeVolts
    // (offset 38 + 2 x 4), a negative 2-byte integer.
    EXPECT_EQ(plain[64 + 37], 2);
    // The value -5 is 0xFFFB as a 2-byte integer and is stored high byte first.
    EXPECT_EQ(plain[64 + 46], 0xFF);
    EXPECT_EQ(plain[64 + 47], 0xFB);
    // Other builds of the same record are the same bytes; version 102 is none.
    std::vector<uint8_t> again;
    QVXDKTRNVRAMSetup(20).BuildImage(100, again, &setup);
    EXPECT_EQ(again, image);
    // The vector still holds the 256 bytes of the build before, so this also shows that a version
    // without this layout empties its output.
    QVXDKTRNVRAMSetup(20).BuildImage(102, again, &setup);
    EXPECT_TRUE(again.empty());
}

TEST(QVXDKTRNVRAMTest, SetupImageReadsBackEveryFieldWithinItsStoredPrecision)
{
    for (int hwType : {20, 32})
    {
        SCOPED_TRACE(hwType);
        const int shift = hwType == 32 ? 200 : 0;
        const int tableShift = hwType == 32 ? 100 : 0;
        QVXHwSetupSettings written = FullRecord(hwType);
        std::vector<uint8_t> image;
        QVXDKTRNVRAMSetup(hwType).BuildImage(100, image, &written);

        QVXHwSetupSettings read = Record();
        // The stored type chooses the flow entries, not the reader's.
        QVXDKTRNVRAMSetup parser(30);
        ASSERT_TRUE(parser.ParseImage(100, image, &read));
        EXPECT_EQ(parser.GetHwType(), hwType);
        // The list in a range for must have one element type, and the casts give the plain ids the
        // same type as the shifted ones.
        for (int id : {int(HWS_HwSetupDate), int(HWS_HwType), int(HWS_HwTab), int(HWS_HwSerialNum),
                       int(HWS_EnvSetupDate), int(HWS_FlowSetupDate) + shift, int(HWS_FSTAlgorithm) + shift,
                       int(HWS_FSTTargFlows) + tableShift, int(HWS_CO2SetupDate), int(HWS_CO2SerialNum),
                       int(HWS_O2SerialNum)})
            EXPECT_EQ(read.GetString(id), written.GetString(id)) << id;
        // These fields are compared as floats, because the image does not promise them back in
        // full double precision.
        for (int id :
             {int(HWS_EnvTempOffsetV), int(HWS_EnvTempGain), int(HWS_EnvBaroOffsetV), int(HWS_EnvBaroGain),
              int(HWS_EnvRHumOffsetV), int(HWS_EnvRHumGain), int(HWS_FlowInsLoSqrtGain) + tableShift,
              int(HWS_FlowExpHiSqrtGain) + tableShift, int(HWS_CO2HiGain), int(HWS_O2HiOffset)})
            EXPECT_FLOAT_EQ(float(read.GetDouble(id)), float(written.GetDouble(id))) << id;
        // Scaled fields: thousandths, and tenths for the syringe; a negative
        // value moves toward zero.
        EXPECT_DOUBLE_EQ(read.GetDouble(HWS_FlowInsPhaseDiff + tableShift), -1.233);
        EXPECT_DOUBLE_EQ(read.GetDouble(HWS_FSTSyringeVol + shift), 3.0);
        EXPECT_DOUBLE_EQ(read.GetDouble(HWS_CO2HiSampPr), 12.345);
        EXPECT_DOUBLE_EQ(read.GetDouble(HWS_CO2HiRespTime), 0.08);
        EXPECT_DOUBLE_EQ(read.GetDouble(HWS_O2HiPhaseDelay), 0.321);
        // The gas date, pressure and sample pressure go into both analysers.
        EXPECT_EQ(read.GetString(HWS_O2SetupDate), written.GetString(HWS_CO2SetupDate));
        EXPECT_DOUBLE_EQ(read.GetDouble(HWS_O2SetupBarommHg), 745.5);
        EXPECT_DOUBLE_EQ(read.GetDouble(HWS_O2HiSampPr), 12.345);
        // Short lists read back as five elements, zero-filled.
        std::vector<int32_t> volts;
        read.GetIntArray(HWS_FSTExpStrokeVolts + tableShift, volts);
        EXPECT_EQ(volts, (std::vector<int32_t>{-5, 7, 0, 0, 0}));
    }
}

TEST(QVXDKTRNVRAMTest, DamagedSetupImageIsRefusedAndTheRecordKeepsItsValues)
{
    QVXHwSetupSettings written = FullRecord(20);
    std::vector<uint8_t> image;
    QVXDKTRNVRAMSetup(20).BuildImage(100, image, &written);

    std::vector<uint8_t> badPayload = image;
    // Changes a payload byte of the second section, which starts at offset 32; its length stays
    // good, so the fault is found by the check byte.
    badPayload[32 + 10] ^= 0x01;
    std::vector<uint8_t> badLength = image;
    // The low length byte of the third section. 96 is stored as 94, and flipping the lowest bit
    // makes it 95, so the message speaks of 95 + 2 = 97.
    badLength[64 + 1] ^= 0x01;
    std::vector<uint8_t> cut(image.begin(), image.begin() + 200);
    struct Case
    {
        std::vector<uint8_t> image;
        std::string message;
    };
    const Case cases[] = {
        {badPayload, "DKTR NVRAM checksum error in section 2!"},
        {badLength, "DKTR NVRAM section 3 has length 97 instead of 96!"},
        {cut, "DKTR NVRAM blob size is 200 too small!"},
    };
    for (const Case& c : cases)
    {
        QVXHwSetupSettings setup = Record();
        // Both values differ from those in the image, type 20 and SN-000123. The bad sections are
        // the second and third, so finding these values untouched shows that a good first section
        // is not applied on its own.
        setup.SetInt(HWS_HwType, 30);
        setup.SetString(HWS_HwSerialNum, "before");
        QVXCapturedReports reports;
        EXPECT_FALSE(QVXDKTRNVRAMSetup(30).ParseImage(100, c.image, &setup)) << c.message;
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(setup.GetInt(HWS_HwType), 30);
        EXPECT_EQ(setup.GetString(HWS_HwSerialNum), "before");
    }
    // Another version is none of this layout's business.
    QVXHwSetupSettings untouched = Record();
    // An empty image would be too small for version 100. Getting true here shows that the version
    // is looked at before the size.
    EXPECT_TRUE(QVXDKTRNVRAMSetup(30).ParseImage(102, {}, &untouched));
}
