#pragma once

#include <cstdint>
#include <vector>

// A binary large object: the unit in which source-data traces, graph scripts
// and report images travel between the domain, the data store's blob columns,
// the calculation server and the graph controls. The blob owns its bytes;
// copies are deep.
class QVXBlobData
{
public:
    QVXBlobData() = default;
    virtual ~QVXBlobData();
    QVXBlobData(const QVXBlobData&) = default;
    QVXBlobData& operator=(const QVXBlobData&) = default;
    QVXBlobData(QVXBlobData&&) noexcept = default;
    QVXBlobData& operator=(QVXBlobData&&) noexcept = default;

    // Replaces the content with a copy of the other blob's bytes and returns
    // their number. An empty source empties this blob and returns 0.
    virtual uint32_t Copy(const QVXBlobData& other);

    // Replaces the content with a copy of size bytes. A size of 0 leaves the
    // blob empty and fails, as does a null source.
    virtual bool SetData(const void* bytes, uint32_t size);

    // Releases the bytes; the blob becomes empty.
    void Free();

    // Copies min(size, length) bytes into the buffer. Fails on an empty blob
    // or a null buffer.
    bool GetData(void* buffer, uint32_t size) const;

    // The first byte, or null when the blob is empty. The address stays valid
    // until the content is replaced or freed; there is nothing to unlock.
    uint8_t* Lock();
    const uint8_t* Lock() const;

    // Number of valid bytes.
    uint32_t GetLength() const { return static_cast<uint32_t>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};
