// Fuzz target of the compression routines. Input: a settings byte, then data. Settings: bits 0-1
// the compression stream's level, bits 2-7 the size of the pieces the streams are fed or read
// in. The data is decompressed by all three routes (they must agree, or all raise the
// decompression error), and compressed by the buffer routine and by the stream, each of which
// must decompress to the data again.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "foundation/QelZLib.h"
#include "platform/core/Streams.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) throw std::logic_error(what);
}

int Size(const QByteArray& bytes) { return static_cast<int>(bytes.size()); }

QByteArray Decompressed(const QByteArray& packed, int estimate) {
  QByteArray out;
  int outBytes = 0;
  qel::DecompressBuf(packed.constData(), Size(packed), estimate, out, outBytes);
  Require(outBytes == out.size(), "DecompressBuf reports a length other than its block's");
  return out;
}

QByteArray StreamDecompressed(const QByteArray& packed, qsizetype length, int piece) {
  qel::TStringStream source(packed);
  qel::TDecompressionStream stream(&source);
  QByteArray out(length, '\0');
  for (qsizetype done = 0; done < length; done += piece)
    stream.ReadBuffer(out.data() + done, std::min<qsizetype>(piece, length - done));
  char past = 0;
  try {
    stream.ReadBuffer(&past, 1);
  } catch (const qel::EDecompressionError&) {
    return out;
  }
  throw std::logic_error("the decompression stream reads past the end of the data");
}

// Decompresses by the buffer routine, then checks the caller's buffer and the stream on it.
void CheckDecompression(const QByteArray& packed, int piece) {
  std::optional<QByteArray> plain;
  try {
    plain = Decompressed(packed, piece);
  } catch (const qel::EDecompressionError&) {
  }
  QByteArray user(plain ? plain->size() : 0, '\0');
  bool userFits = true;
  try {
    qel::DecompressToUserBuf(packed.constData(), Size(packed), user.data(), Size(user));
  } catch (const qel::EDecompressionError&) {
    userFits = false;
  } catch (const qel::EZlibError&) {
    userFits = false;
    Require(!plain, "DecompressToUserBuf finds no room for what DecompressBuf gave");
  }
  if (!plain) return;
  Require(userFits && user == *plain, "DecompressToUserBuf differs from DecompressBuf");
  Require(StreamDecompressed(packed, plain->size(), piece) == *plain,
          "the decompression stream differs from DecompressBuf");
}

void CheckCompression(const QByteArray& plain, qel::TCompressionLevel level, int piece) {
  QByteArray packed;
  int packedBytes = 0;
  qel::CompressBuf(plain.constData(), Size(plain), packed, packedBytes);
  Require(packedBytes == packed.size(), "CompressBuf reports a length other than its block's");
  Require(Decompressed(packed, 0) == plain, "CompressBuf does not decompress to its input");

  qel::TStringStream sink;
  {
    qel::TCompressionStream stream(level, &sink);
    for (qsizetype done = 0; done < plain.size(); done += piece)
      stream.WriteBuffer(plain.constData() + done, std::min<qsizetype>(piece, plain.size() - done));
    stream.Finish();
  }
  Require(Decompressed(sink.DataString(), 0) == plain,
          "the compression stream does not decompress to its input");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto level = static_cast<qel::TCompressionLevel>(data[0] & 3);
  const int piece = 1 + (data[0] >> 2) * 97;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  CheckDecompression(bytes, piece);
  CheckCompression(bytes, level, piece);
  return 0;
}
