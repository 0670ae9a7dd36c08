/*
 * Passes a stream's bytes through unchanged in the base conversion and keeps the list of file
 * formats, which is searched from the front so that the newest registration for an extension is
 * found first.
 */
#include "platform/richtext/Conversion.h"

#include <QFileInfo>
#include <list>

#include "platform/core/Streams.h"

namespace qel {

int TConversion::ConvertReadStream(TStream* Stream, char* Buffer, int BufSize) {
  return int(Stream->Read(Buffer, BufSize));
}

int TConversion::ConvertWriteStream(TStream* Stream, const char* Buffer, int BufSize) {
  return int(Stream->Write(Buffer, BufSize));
}

namespace {

std::list<TConversionFormat>& Formats() {
  // A local static is built at first use, so a registration made while other globals are still
  // being set up finds the list ready.
  static std::list<TConversionFormat> formats{{MakeConversion<TConversion>, QStringLiteral("txt"), true},
                                              {MakeConversion<TConversion>, QStringLiteral("rtf"), false}};
  return formats;
}

}  // namespace

void RegisterConversionFormat(const QString& Extension, bool PlainText, TConversionClass ConversionClass) {
  Formats().push_front({ConversionClass, Extension.toLower(), PlainText});
}

const TConversionFormat* FindConversionFormat(const QString& FileName) {
  const QString extension = QFileInfo(FileName).suffix().toLower();
  for (const TConversionFormat& format : Formats())
    if (format.Extension == extension) return &format;
  return nullptr;
}

}  // namespace qel
