/*
 * Splits a number into two bytes by shifting and masking, so the machine's own byte order plays no
 * part.
 */
#include "QVXPascalInteger.h"

#include "QVXByteReader.h"
#include "QVXByteWriter.h"

void QVXPascalInteger::SetInt(int number)
{
    // 258 is 0x0102 and gives the bytes 2 and 1.
    m_bytes[0] = static_cast<uint8_t>(number & 0xFF);
    m_bytes[1] = static_cast<uint8_t>((number >> 8) & 0xFF);
}

bool QVXPascalInteger::Read(QVXByteReader& reader)
{
    if (reader.ReadBytes(m_bytes.data(), m_bytes.size()))
        return true;
    m_bytes.fill(0);
    return false;
}

bool QVXPascalInteger::Write(QVXByteWriter& writer) const
{
    return writer.WriteBytes(m_bytes.data(), m_bytes.size());
}
