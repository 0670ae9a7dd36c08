#pragma once
// Conversions filter the bytes a rich edit's lines read from and write to a stream, and the
// conversion-format list says which conversion and which form (plain or rich text) a file of
// an extension takes. The list starts with "txt" (plain) and "rtf" (rich); a new registration
// goes before the others, so it wins for its extension.
#include <QString>
#include <cstdint>
#include <memory>

namespace qel {

class TStream;

class TConversion {
 public:
  virtual ~TConversion() = default;
  // Reads at most BufSize bytes of Stream into Buffer and answers how many were read.
  virtual int ConvertReadStream(TStream* Stream, char* Buffer, int BufSize);
  // Writes BufSize bytes of Buffer to Stream and answers how many were written.
  virtual int ConvertWriteStream(TStream* Stream, const char* Buffer, int BufSize);
};

// Text in the OEM code page. The library's OEM code page is its ANSI one (CP936), so the bytes
// pass unchanged.
class TOEMConversion : public TConversion {};

using TConversionClass = std::unique_ptr<TConversion> (*)();

template <typename Conversion>
std::unique_ptr<TConversion> MakeConversion() {
  return std::make_unique<Conversion>();
}

struct TConversionFormat {
  TConversionClass ConversionClass = nullptr;
  QString Extension;  // lower case, without the dot
  bool PlainText = false;
};

void RegisterConversionFormat(const QString& Extension, bool PlainText, TConversionClass ConversionClass);
// The first format registered for the file name's extension (matched without case), if any.
const TConversionFormat* FindConversionFormat(const QString& FileName);

}  // namespace qel
