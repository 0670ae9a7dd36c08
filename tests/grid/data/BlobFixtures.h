#pragma once
// Small pictures of every kind a BLOB field may hold, made on the spot, as their file bytes.
#include <QByteArray>
#include <QtEndian>

#include "graphics/QelMetafile.h"
#include "graphics/gif/GIFPicture.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"

namespace qel::testing::blobs {

inline void PaintRedSquare(TBitmap& Bitmap) {
  Bitmap.SetSize(6, 4);
  Bitmap.Canvas()->Brush().SetColor(clRed);
  Bitmap.Canvas()->FillRect(Rect(0, 0, 6, 4));
}

inline QByteArray BytesOf(TGraphic& Graphic) {
  TMemoryStream stream;
  Graphic.SaveToStream(&stream);
  return stream.ToByteArray();
}

inline QByteArray Bmp() {
  TBitmap bitmap;
  PaintRedSquare(bitmap);
  return BytesOf(bitmap);
}

template <typename Graphic>
QByteArray FromBitmap() {
  TBitmap bitmap;
  PaintRedSquare(bitmap);
  Graphic graphic;
  graphic.Assign(&bitmap);
  return BytesOf(graphic);
}
inline QByteArray Jpeg() { return FromBitmap<TJPEGImage>(); }
inline QByteArray Gif() { return FromBitmap<TGIFPicture>(); }
inline QByteArray Png() { return FromBitmap<TPngImage>(); }

inline QByteArray Metafile(bool Enhanced) {
  TMetafileEn metafile;
  metafile.SetEnhanced(Enhanced);
  metafile.SetWidth(6);
  metafile.SetHeight(4);
  {
    TBitmap bitmap;
    PaintRedSquare(bitmap);
    TMetafileCanvasEn canvas(metafile, nullptr);
    canvas.Draw(0, 0, &bitmap);
  }
  return BytesOf(metafile);
}
inline QByteArray Emf() { return Metafile(true); }
// A placeable Windows metafile; its header's checksum (the word at 20) made wrong on request.
inline QByteArray Wmf(bool RightChecksum = true) {
  QByteArray bytes = Metafile(false);
  if (!RightChecksum) bytes[20] = char(bytes[20] ^ 0x5A);
  return bytes;
}

// A bitmap behind the old graphic-field header: 1, 0x0100, the count of bytes that follow.
inline QByteArray Paradox() {
  const QByteArray bitmap = Bmp();
  QByteArray header(8, '\0');
  qToLittleEndian<std::uint16_t>(1, header.data());
  qToLittleEndian<std::uint16_t>(0x0100, header.data() + 2);
  qToLittleEndian<std::int32_t>(std::int32_t(bitmap.size()), header.data() + 4);
  return header + bitmap;
}

}  // namespace qel::testing::blobs
