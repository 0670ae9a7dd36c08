#pragma once
// Storages for the OLE tests: a compound file with a described class and a picture of a
// given extent, built from the streams an object server writes.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <memory>

#include "graphics/OleObject.h"
#include "grid/documents/QelOleCtnrs.h"
#include "platform/core/AnsiText.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/ole/CompoundFile.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"

namespace qel::testing {

// A container of 121 x 121 pixels on a shown form, and what it draws.
struct ShownContainer {
  ShownContainer() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 400, 300);
    form->Show();
    container = new TCustomOleContainer(form.get());
    container->SetParent(form.get());
    container->SetBounds(10, 10, 121, 121);
  }
  const QImage& Drawn() {
    container->Invalidate();
    driver.pump();
    return driver.surface(container);
  }
  Driver driver;
  std::unique_ptr<TForm> form;
  TCustomOleContainer* container;
};

inline void PutUInt32(QByteArray& Bytes, std::uint32_t Value) {
  char b[4];
  qToLittleEndian(Value, b);
  Bytes.append(b, 4);
}

inline void PutAnsi(QByteArray& Bytes, const QString& Text) {
  const QByteArray ansi = WideToAnsi(Text);
  PutUInt32(Bytes, static_cast<std::uint32_t>(ansi.size() + 1));
  Bytes.append(ansi).append('\0');
}

// "\1CompObj": the header, the ANSI user type, no clipboard format, the ProgID and, when
// given, the wide user type.
inline QByteArray CompObjStream(const QString& AnsiType, const QString& ProgId, const QString& WideType = {}) {
  QByteArray bytes(28, '\0');
  PutAnsi(bytes, AnsiType);
  PutUInt32(bytes, 0);
  PutAnsi(bytes, ProgId);
  if (!WideType.isEmpty()) {
    PutUInt32(bytes, 0x71B239F4);
    PutUInt32(bytes, static_cast<std::uint32_t>(WideType.size() + 1));
    bytes.append(WideToUtf16Le(WideType)).append(2, '\0');
  }
  return bytes;
}

// A 4 x 4 device-independent bitmap of one colour.
inline QByteArray SolidDib(TColor Color) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(4, 4);
  bitmap.Canvas()->Brush().SetColor(Color);
  bitmap.Canvas()->FillRect(TRect(0, 0, 4, 4));
  TClipboardFormat format = 0;
  QByteArray data;
  bitmap.SaveToClipboardFormat(format, data);
  return data;
}

// "\2OlePres000": a bitmap presentation of an aspect and extent (HIMETRIC).
inline QByteArray PresentationStream(std::uint32_t Aspect, int Width, int Height, const QByteArray& Dib) {
  QByteArray bytes;
  PutUInt32(bytes, 0xFFFFFFFF);
  PutUInt32(bytes, CF_DIB);
  PutUInt32(bytes, 4);  // no target device
  for (std::uint32_t v : {Aspect, 0xFFFFFFFFu, 2u, 0u, std::uint32_t(Width), std::uint32_t(Height),
                          std::uint32_t(Dib.size())}) {
    PutUInt32(bytes, v);
  }
  return bytes.append(Dib);
}

// An object of a described class whose content picture is red and Width x Height HIMETRIC.
inline QByteArray PictureStorage(int Width = 2540, int Height = 1270) {
  const TClassId someClass = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  return WriteCompoundFile(
      someClass, {{QStringLiteral("\1CompObj"), CompObjStream(QStringLiteral("Picture"), QStringLiteral("Paint.Picture"),
                                                              QStringLiteral("图片"))},
                  {QStringLiteral("\2OlePres000"), PresentationStream(DVASPECT_CONTENT, Width, Height, SolidDib(clRed))},
                  {QStringLiteral("CONTENTS"), QByteArray("picture bytes")}});
}

// The object stream of a storage: header and bytes.
inline QByteArray OleStream(std::int32_t First, std::int32_t Second, const QByteArray& Storage) {
  QByteArray bytes;
  PutUInt32(bytes, static_cast<std::uint32_t>(First));
  PutUInt32(bytes, static_cast<std::uint32_t>(Second));
  PutUInt32(bytes, static_cast<std::uint32_t>(Storage.size()));
  return bytes.append(Storage);
}

// The storage of a link whose file moniker names Path as it stands, relative or not, as another
// program may have written it.
inline QByteArray LinkStorage(const QString& Path) {
  const char fileMonikerClass[] = "\x03\x03\0\0\0\0\0\0\xC0\0\0\0\0\0\0\x46";
  QByteArray moniker(fileMonikerClass, 16);
  moniker.append(2, '\0');  // no steps up
  PutAnsi(moniker, Path);
  moniker.append("\xFF\xFF\xAD\xDE", 4).append(20, '\0');
  PutUInt32(moniker, 0);  // no wide form
  QByteArray ole;
  for (std::uint32_t v : {0x02000001u, 1u, 1u, 0u, 0u, 0u}) PutUInt32(ole, v);
  PutUInt32(ole, static_cast<std::uint32_t>(moniker.size()));
  ole.append(moniker);
  return WriteCompoundFile(TClassId{}, {{QStringLiteral("\1Ole"), ole}});
}

}  // namespace qel::testing
