#include "QVXBlobData.h"

#include "QVXAssert.h"

#include <cstring>
#include <new>

QVXBlobData::~QVXBlobData() = default;

void QVXBlobData::Free()
{
    // Swap with an empty vector so the memory is really given back.
    std::vector<uint8_t>().swap(m_bytes);
}

bool QVXBlobData::SetData(const void* bytes, uint32_t size)
{
    if (size == 0)
    {
        Free();
        QVX_REPORT("Memory was not allocated for destination binary data.");
        return false;
    }
    if (bytes == nullptr)
    {
        Free();
        return false;
    }
    // Copied before the old bytes go, so the source may lie inside this blob.
    std::vector<uint8_t> fresh;
    try
    {
        const uint8_t* first = static_cast<const uint8_t*>(bytes);
        fresh.assign(first, first + size);
    }
    catch (const std::bad_alloc&)
    {
        Free();
        QVX_REPORT("Blob data could not be initialized.");
        return false;
    }
    m_bytes.swap(fresh);
    return true;
}

uint32_t QVXBlobData::Copy(const QVXBlobData& other)
{
    if (other.GetLength() == 0)
    {
        // A copy of nothing must not look like the target's old content.
        Free();
        return 0;
    }
    const uint32_t length = other.GetLength();
    return SetData(other.m_bytes.data(), length) ? length : 0;
}

bool QVXBlobData::GetData(void* buffer, uint32_t size) const
{
    if (m_bytes.empty())
        return false;
    const uint32_t count = size < GetLength() ? size : GetLength();
    if (count == 0)
        return true;
    if (buffer == nullptr)
        return false;
    std::memcpy(buffer, m_bytes.data(), count);
    return true;
}

uint8_t* QVXBlobData::Lock()
{
    return m_bytes.empty() ? nullptr : m_bytes.data();
}

const uint8_t* QVXBlobData::Lock() const
{
    return m_bytes.empty() ? nullptr : m_bytes.data();
}
