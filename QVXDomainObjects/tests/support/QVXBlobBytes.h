#pragma once

#include "QVXBlobData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of a blob, to look at, change and hand back to a reader.
namespace blobbytes
{
using Bytes = std::vector<uint8_t>;

inline QVXBlobData BlobOf(const Bytes& bytes)
{
    QVXBlobData blob;
    if (!bytes.empty())
        blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return blob;
}

inline Bytes BytesOf(const QVXBlobData& blob)
{
    const uint8_t* bytes = blob.Lock();
    return bytes ? Bytes(bytes, bytes + blob.GetLength()) : Bytes();
}

// The test-specific block at the end of a blob.
inline Bytes BlockOf(const QVXBlobData& blob, size_t blockSize)
{
    const Bytes bytes = BytesOf(blob);
    return Bytes(bytes.end() - static_cast<long>(blockSize), bytes.end());
}

// The blob with its test-specific block replaced; the sizes in the header
// follow.
inline QVXBlobData WithBlock(const QVXBlobData& blob, size_t oldBlockSize, const Bytes& block)
{
    Bytes bytes = BytesOf(blob);
    bytes.resize(bytes.size() - oldBlockSize);
    bytes.insert(bytes.end(), block.begin(), block.end());
    const uint32_t total = static_cast<uint32_t>(bytes.size());
    const uint32_t blockSize = static_cast<uint32_t>(block.size());
    for (int byte = 0; byte < 4; ++byte)
    {
        bytes[static_cast<size_t>(4 + byte)] = static_cast<uint8_t>(total >> (8 * byte));
        bytes[static_cast<size_t>(16 + byte)] = static_cast<uint8_t>(blockSize >> (8 * byte));
    }
    return BlobOf(bytes);
}
} // namespace blobbytes
