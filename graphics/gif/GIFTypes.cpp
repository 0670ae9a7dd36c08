/*
 * Byte-level stream routines shared by the codec, and the function that turns a message text into
 * a GIFException. Text writer, text reader and skipper share one layout: a length byte, that many
 * bytes, and so on until a length of 0.
 */
#include "graphics/gif/GIFTypes.h"

#include <algorithm>

namespace qel {

bool GIFPictureRenderOnLoad = false;

void GIFError(const char* message) { throw GIFException(QString::fromLatin1(message)); }

void ReadCheck(TStream& stream, void* buffer, int count) {
  if (stream.Read(buffer, count) != count) GIFError(gifmsg::sOutOfData);
}

bool TryReadByte(TStream& stream, uint8_t& value) { return stream.Read(&value, 1) == 1; }

uint8_t ReadByte(TStream& stream) {
  uint8_t value = 0;
  return TryReadByte(stream, value) ? value : 0;
}

void WriteByte(TStream& stream, uint8_t value) { stream.WriteBuffer(&value, 1); }

void WriteBytes(TStream& stream, const void* buffer, int count) {
  if (count > 0) stream.WriteBuffer(buffer, count);
}

void StepBack(TStream& stream, int count) { stream.Seek(-count, soCurrent); }

int64_t BytesLeft(TStream& stream) {
  return std::max<int64_t>(0, stream.Size() - stream.Position());
}

// A line of 600 characters goes out as pieces of 255, 255 and 90. An empty line writes no piece,
// because its length of 0 would end the run early.
void WriteStrings(TStream& stream, const QStringList& lines) {
  for (const QString& line : lines) {
    const QByteArray bytes = line.toLatin1();
    for (qsizetype start = 0; start < bytes.size(); start += 255) {
      const int size = static_cast<int>(std::min<qsizetype>(255, bytes.size() - start));
      WriteByte(stream, static_cast<uint8_t>(size));
      WriteBytes(stream, bytes.constData() + start, size);
    }
  }
  WriteByte(stream, 0);
}

QStringList ReadStrings(TStream& stream) {
  QStringList lines;
  uint8_t size = 0;
  while (TryReadByte(stream, size) && size != 0) {
    char buffer[255];
    ReadCheck(stream, buffer, size);
    lines.append(QString::fromLatin1(buffer, size));
  }
  return lines;
}

void SkipSubBlocks(TStream& stream) {
  uint8_t size = 0;
  while (TryReadByte(stream, size) && size != 0) {
    // Clamped to what is left, so a cut-off block stops at the stream's end and the next length
    // read ends the loop.
    stream.Seek(std::min<int64_t>(size, BytesLeft(stream)), soCurrent);
  }
}

int BitsPerPixelOf(int count) {
  if (count <= 0) return 0;
  // For 5 entries bits goes 1, 2, 3 and stops, as 8 covers 5.
  int bits = 1;
  while ((1 << bits) < count && bits < 8) ++bits;
  return bits;
}

}  // namespace qel
