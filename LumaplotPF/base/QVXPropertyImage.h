#pragma once

#include <QByteArray>

class QVXGraphModel;
class QVXPropertyTable;

// A control's persistent properties as a fixed-size byte image that a host
// keeps and hands back later. The image names the kind of control and its
// property version and carries a checksum, so an image of another control,
// a cut or a damaged one is refused instead of read.
//
// Layout (integers least significant byte first):
//   0       4  version (major << 16 | minor)
//   4       1  length n of the control kind (1..64)
//   5       n  control kind, ASCII
//   5+n     2  length p of the properties
//   7+n     p  the persisted properties in table order, each by its type:
//              Bool 1 byte, Short 2, Long 4, Float 4 (IEEE bits), Double 8,
//              Colour 4, String 2-byte length then UTF-8
//   7+n+p   4  CRC-32 of the bytes before it
//   then zero bytes to the end
namespace QVXPropertyImage
{
constexpr int Size = 500;

enum class Result
{
    Done,
    WrongSize,   // not exactly Size bytes
    ForeignKind, // written by another kind of control
    NewerVersion,
    Damaged, // checksum, structure or trailing bytes wrong
    TooLong, // the properties do not fit (store only)
};

// Writes the image of the model's persisted properties. When they do not
// fit the image is all zeros (which no control reads back) and TooLong results.
Result Save(const QVXPropertyTable& table, const QVXGraphModel& model, QByteArray& image);
// Reads an image into the model; nothing is changed unless all of it is sound.
// Properties newer than the image's version take their older value.
Result Load(const QVXPropertyTable& table, QVXGraphModel& model, const QByteArray& image);

const char* ResultText(Result result);
} // namespace QVXPropertyImage
