// NVRAM images of the USB analyzer and the flow image file.
#include "QVXDKTRIOMan.h"

#include "QVXAssert.h"
#include "QVXDKTRNVRAM.h"
#include "QVXDKTRNVRAMSetup.h"
#include "QVXPaths.h"
#include "QVXRegistry.h"
#include "QVXSerialComm.h"
#include "QVXSettingsKey.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace
{
constexpr uint8_t CR = 13;
// Six bytes come ahead of the data, with the image number at 3 and the address at 4 and 5, and 16
// data bytes follow: 6 + 16 = 22.
constexpr int NVRAM_REPLY = 22;
// Tells the image coder which of the two layouts to build or parse.
constexpr int BLOB_VERSION_IMAGE0 = 100;
constexpr int BLOB_VERSION_IMAGE2 = 102;

// A read stops after the blocks that hold the data and its check byte, so
// it may leave off the image's last padding block: the analyzer holds the
// image when what was read is the image's beginning.
bool HoldsImage(const std::vector<uint8_t>& readBack, const std::vector<uint8_t>& image)
{
    // An empty read-back counts as not held, so an image that was not read gets written. The size
    // test must come before the comparison, which would otherwise run past the end of a shorter
    // image.
    return !readBack.empty() && readBack.size() <= image.size() &&
           std::equal(readBack.begin(), readBack.end(), image.begin());
}
} // namespace

// Accepts a text value from 0 to maximum. Base 0 lets it be written as decimal, as hexadecimal
// ("0x1F" is 31) or as octal ("010" is 8). The caller must use number only when the answer is
// true, as it may be set to a rejected value.
bool QVXDKTRIOMan::ReadNumberSetting(const char* name, long maximum, long& number)
{
    const QVXSettingsKey key = QVXSettingsKey::Open(QVXMachineSettings(), SETTINGS_KEY);
    QVXSettingsValue value;
    if (!key.IsValid() || !key.QueryValue(name, value) || value.type != QVX_REG_SZ || value.text.empty())
        return false;
    char* end = nullptr;
    number = std::strtol(value.text.c_str(), &end, 0);
    // Anything left after the number, even a space, makes the value invalid.
    return *end == '\0' && number >= 0 && number <= maximum;
}

bool QVXDKTRIOMan::ReadNVRAMMask(uint8_t& mask) const
{
    long number = 0;
    if (!ReadNumberSetting(NVRAM_MASK_VALUE, 255, number))
        return false;
    mask = uint8_t(number);
    return true;
}

// For these types the flow image lives in a file on packet type 0, where ReadNVRAMBlock reads
// nothing from the analyzer.
bool QVXDKTRIOMan::KeepsFlowImageInFile(int hwType)
{
    return hwType >= 57 && hwType <= 59;
}

std::string QVXDKTRIOMan::SimulatedLineFolder()
{
    return QVXDataHome() + "SimulatedAnalyzer/";
}

std::string QVXDKTRIOMan::GetImageFilePath(int image) const
{
    // An analyzer on a line mapped for this process is a simulator's: a
    // real cart's file is neither read nor written for it.
    std::string folder = m_configurationFolder;
    if (folder.empty() && QVXSerialComm::HasProcessPortPath(GetComPort()))
        folder = SimulatedLineFolder();
    // A folder set for this object comes first, then the simulator's. Image 2 becomes "lupF.cfg"
    // and image 0 "lup0.cfg".
    return QVXRegistry::ConfigurationFolderOr(folder) + "lup" + (image == 2 ? "F" : std::to_string(image)) +
           ".cfg";
}

// Clears both images first, so that a failed read leaves no old bytes for WriteNVRAMImage to
// compare with. Packet types 1 to 3 read from the analyzer, type 0 from the file where the
// hardware keeps one; where there is nothing to read the answer is true.
bool QVXDKTRIOMan::ReadNVRAMImages()
{
    m_image0.clear();
    m_image2.clear();
    const double version = GetFirmwareVersion(0);
    switch (m_packetType)
    {
    case 0:
        return KeepsFlowImageInFile(GetHwType()) ? LoadNVRAMImageFile(2) : true;
    case 1:
        return ReadNVRAMImage(0) && ReadNVRAMImage(2);
    case 2:
        return version >= 1.03 - 1e-9 ? ReadNVRAMImage(0) : true;
    case 3:
        return ReadNVRAMImage(0);
    default:
        return false;
    }
}

// Answers only how many bytes were read, 0 on failure. The bytes themselves reach m_image0 or
// m_image2 through ParseNVRAMBlock.
int QVXDKTRIOMan::ReadNVRAMBlock(int image, int address)
{
    if (m_packetType == 0 || m_packetType == 4)
        return 0;
    m_commandBuffer = {'R', 'M', 'X', uint8_t(image), uint8_t(address >> 8), uint8_t(address & 255), CR};
    return SendCommand(NVRAM_REPLY, 6) ? NVRAM_BLOCK_SIZE : 0;
}

bool QVXDKTRIOMan::ParseNVRAMBlock(const std::vector<uint8_t>& message)
{
    if (message.size() < size_t(NVRAM_REPLY))
        return false;
    // The reply names its own image, so the block goes to the right buffer; a number other than 0
    // or 2 is refused.
    std::vector<uint8_t>* buffer = message[3] == 0 ? &m_image0 : message[3] == 2 ? &m_image2 : nullptr;
    if (buffer == nullptr)
        return false;
    int address = message[4] << 8 | message[5];
    if (m_packetType == 3)
        address -= SETUP_IMAGE_ADDRESS;
    if (address < 0)
        return false;
    // The first block begins a new read, so bytes of an earlier one are dropped.
    if (address == 0)
        buffer->clear();
    // The buffer must reach to the end of this block before the copy; a gap left by a skipped
    // address is filled with 255. The copy is 16 bytes, so NVRAM_BLOCK_SIZE may not be smaller.
    PadBytes(*buffer, address + NVRAM_BLOCK_SIZE, 255);
    std::copy(message.begin() + 6, message.begin() + NVRAM_REPLY, buffer->begin() + address);
    return true;
}

// Reads block by block into the image's buffer and parses it into SetupSettings. Packet types 1
// and 2 learn the length from the first block; type 3 reads a fixed address range.
bool QVXDKTRIOMan::ReadNVRAMImage(int image)
{
    if (!RequestIdentity(image))
        return false;
    if (image != 0 && image != 2)
        return false;
    const int version = image == 0 ? BLOB_VERSION_IMAGE0 : BLOB_VERSION_IMAGE2;
    std::vector<uint8_t>& buffer = image == 0 ? m_image0 : m_image2;
    if (m_packetType == 1 || m_packetType == 2)
    {
        if (m_packetType == 2 && GetFirmwareVersion(0) < 1.03 - 1e-9)
            return true;
        int read = 0;
        int needed = 0;
        for (int address = 0;; address += NVRAM_BLOCK_SIZE)
        {
            if (ReadNVRAMBlock(image, address) != NVRAM_BLOCK_SIZE)
                return false;
            read += NVRAM_BLOCK_SIZE;
            if (address == 0)
            {
                if (buffer.size() < 2)
                    return false;
                // The stored length is the inverted data length: -(n + 1).
                const int stored = int(int16_t(uint16_t(buffer[0] | buffer[1] << 8)));
                // These limits keep needed between 3 and NVRAM_MAX_IMAGE, so a damaged length
                // cannot keep the loop running.
                if (stored < -(NVRAM_MAX_IMAGE - 2) || stored > -1)
                {
                    QVX_REPORT("DKTR NVRAM image %d has an invalid length!", image);
                    return false;
                }
                // Two length bytes, n data bytes and one check byte make n + 3. For n = 40 the
                // stored value is -41, needed is 43, and three blocks of 16 are read.
                needed = 2 - stored;
            }
            if (read >= needed)
                break;
        }
        buffer.resize(size_t(std::min(int(buffer.size()), read)));
        return QVXDKTRNVRAM(GetHwType()).ParseImage(version, buffer, SetupSettings());
    }
    if (m_packetType == 3)
    {
        for (int address = SETUP_IMAGE_ADDRESS; address < SETUP_IMAGE_END; address += NVRAM_BLOCK_SIZE)
            if (ReadNVRAMBlock(image, address) != NVRAM_BLOCK_SIZE)
                return false;
        return QVXDKTRNVRAMSetup(GetHwType()).ParseImage(version, buffer, SetupSettings());
    }
    return false;
}

// Chooses the images by packet type just as ReadNVRAMImages does, after settling a late command.
// An analyzer with nothing to write counts as a success.
bool QVXDKTRIOMan::WriteHardwareSetup()
{
    if (!SettleLateCommand())
        return false;
    const double version = GetFirmwareVersion(0);
    switch (m_packetType)
    {
    case 0:
        return KeepsFlowImageInFile(GetHwType()) ? SaveNVRAMImageFile(2) : true;
    case 1:
        return WriteNVRAMImage(0) && WriteNVRAMImage(2);
    case 2:
        return version >= 1.03 - 1e-9 ? WriteNVRAMImage(0) : true;
    case 3:
        return WriteNVRAMImage(0);
    default:
        return true;
    }
}

// Builds the image from the current settings, sends it only if the last one read differs, and
// reads it back to check it. That read also parses the image, so SetupSettings then holds what the
// analyzer returned.
bool QVXDKTRIOMan::WriteNVRAMImage(int image)
{
    if (!RequestIdentity(image) || (image != 0 && image != 2))
        return false;
    const int version = image == 0 ? BLOB_VERSION_IMAGE0 : BLOB_VERSION_IMAGE2;
    const std::vector<uint8_t>& buffer = image == 0 ? m_image0 : m_image2;
    std::vector<uint8_t> newImage;
    const bool blobImage = m_packetType == 1 || (m_packetType == 2 && GetFirmwareVersion(0) >= 1.03 - 1e-9);
    if (blobImage)
        QVXDKTRNVRAM(GetHwType()).BuildImage(version, newImage, SetupSettings());
    else if (m_packetType == 3)
        QVXDKTRNVRAMSetup(GetHwType()).BuildImage(version, newImage, SetupSettings());
    else
        return true;
    if (HoldsImage(buffer, newImage))
        return true;
    // Nothing may be sent before this succeeds on packet type 3; the other types pass straight
    // through.
    if (!BeginNVRAMWrite(0))
        return false;
    if (m_packetType == 3)
    {
        for (int address = SETUP_IMAGE_ADDRESS; address < SETUP_IMAGE_END; address += NVRAM_BLOCK_SIZE)
            if (WriteNVRAMBlock(newImage, address - SETUP_IMAGE_ADDRESS, image, address) != NVRAM_BLOCK_SIZE)
                return false;
    }
    else
    {
        // The same limit that ReadNVRAMImage puts on the stored length, since a longer image could
        // not be read back.
        if (int(newImage.size()) > NVRAM_MAX_IMAGE)
            return false;
        for (int address = 0; address < int(newImage.size()); address += NVRAM_BLOCK_SIZE)
            if (WriteNVRAMBlock(newImage, address, image, address) != NVRAM_BLOCK_SIZE)
                return false;
    }
    return ReadNVRAMImage(image) && HoldsImage(image == 0 ? m_image0 : m_image2, newImage);
}

int QVXDKTRIOMan::WriteNVRAMBlock(const std::vector<uint8_t>& data, int start, int image, int address)
{
    m_commandBuffer = {'W', 'F', 'X', uint8_t(image), uint8_t(address >> 8), uint8_t(address & 255)};
    // The last block is filled up with 255: from a 43-byte image, the block at 32 gets 11 data
    // bytes and 5 of filling.
    for (int index = start; index < start + NVRAM_BLOCK_SIZE; ++index)
        m_commandBuffer.push_back(index >= 0 && index < int(data.size()) ? data[size_t(index)] : 255);
    if (m_packetType != 3)
    {
        // Writes are guarded by a mask of the analyzer's; without it the
        // analyzer refuses them, so none is sent.
        uint8_t mask = 0;
        if (!ReadNVRAMMask(mask))
        {
            QVX_REPORT("The NVRAM write mask is not set; the set-up was not written.");
            return 0;
        }
        // The check byte covers the whole command so far, address and filling included, so it must
        // be computed before CR is added. A sum of 700 keeps 188 in its low byte, and with a mask
        // of 15 the byte sent is 179.
        unsigned sum = m_writeKeyByte;
        for (uint8_t byte : m_commandBuffer)
            sum += byte;
        m_commandBuffer.push_back(uint8_t((sum & 255u) ^ mask));
    }
    m_commandBuffer.push_back(CR);
    return SendCommand(4, 3) ? NVRAM_BLOCK_SIZE : 0;
}

bool QVXDKTRIOMan::BeginNVRAMWrite(int board)
{
    if (m_packetType != 3)
        return true;
    m_commandBuffer = {'E', 'F', 'M', uint8_t(board), CR};
    return SendCommand(5, 5);
}

bool QVXDKTRIOMan::LoadNVRAMImageFile(int image)
{
    if (image != 2)
        return false;
    std::ifstream file(GetImageFilePath(image), std::ios::binary);
    if (!file)
        return false;
    // The bytes are kept in m_image2 before they are parsed, so a file that fails to parse still
    // leaves its contents there.
    m_image2.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    if (m_packetType != 0)
        return false;
    return QVXDKTRNVRAM(GetHwType()).ParseImage(BLOB_VERSION_IMAGE2, m_image2, SetupSettings());
}

bool QVXDKTRIOMan::SaveNVRAMImageFile(int image)
{
    if (image != 2)
        return false;
    if (m_packetType != 0)
        return true;
    QVXDKTRNVRAM(GetHwType()).BuildImage(BLOB_VERSION_IMAGE2, m_image2, SetupSettings());
    std::ofstream file(GetImageFilePath(image), std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(m_image2.data()), std::streamsize(m_image2.size()));
    // Closing writes out what is still buffered, so the failure test has to come after it to
    // notice a full disk.
    file.close();
    return !file.fail();
}
