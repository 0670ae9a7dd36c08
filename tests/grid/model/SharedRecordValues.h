#pragma once
// Runs of fields that cell and column records both store in the same order: their values,
// their fields from a first field number on, and how a test sets them on a cell or a column
// (both have the same setters).
#include <vector>

#include "CellStreamTable.h"
#include "graphics/QelBarcod.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "grid/model/GridTypes.h"

namespace qel::testing {

// The stored bytes of a small bitmap with one coloured dot, for the picture fields.
inline QByteArray BitmapBytes(int width, int height, TPoint dot, TColor color) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  bitmap.Canvas()->SetPixel(dot.X, dot.Y, color);
  TMemoryStream bytes;
  bitmap.SaveToStream(&bytes);
  return bytes.ToByteArray();
}

// Gives a cell or column the picture of these stored bytes; none for no bytes.
template <class CellOrColumn>
void LoadPicture(const QByteArray& picture, CellOrColumn& c) {
  if (picture.isEmpty()) return;
  TMemoryStream bytes;
  bytes.WriteBuffer(picture.constData(), picture.size());
  bytes.SetPosition(0);
  c.Graphic()->LoadFromStream(&bytes);
}

// How numbers and passwords are edited.
struct EditValues {
  int Digits = 2;
  bool ThousandSeparators = true;
  int PasswordChar = 0, MaxLength = 0;
  bool DirectInput = true;
};

inline void AppendEditFields(std::vector<RecordField>& fields, const EditValues& v, int first) {
  fields.insert(fields.end(), {
                                  Int32(first, v.Digits),
                                  Bool(first + 1, v.ThousandSeparators),
                                  Byte(first + 2, v.PasswordChar),
                                  Int32(first + 3, v.MaxLength),
                                  Bool(first + 4, v.DirectInput),
                              });
}

template <class CellOrColumn>
void ApplyEdit(const EditValues& v, CellOrColumn& c) {
  c.SetDigits(v.Digits);
  c.SetThousandSeparators(v.ThousandSeparators);
  c.SetPasswordChar(static_cast<char>(v.PasswordChar));
  c.SetMaxLength(v.MaxLength);
  c.SetDirectInput(v.DirectInput);
}

// How the picture and the diagonal line are drawn, and the room around picture and text.
// The records keep these fields in different places, so each lists them itself.
struct LookValues {
  bool TileGraphic = false, Stretch = false, StretchFine = false, VerticalText = false;
  int BiasDirection = bdDown, BiasWidth = 1, BiasStyle = psSolid;
  TColor TransparentColor = clBlack;
  bool Transparent = false;
  int ComboItemHeight = 13;
  int GraphicMargin[4] = {4, 2, 4, 2};  // left, top, right, bottom
  int TextMargin[4] = {3, 2, 4, 2};
};

template <class CellOrColumn>
void ApplyLook(const LookValues& v, CellOrColumn& c) {
  c.SetTileGraphic(v.TileGraphic);
  c.SetStretch(v.Stretch);
  c.SetStretchFine(v.StretchFine);
  c.SetVerticalText(v.VerticalText);
  c.SetBiasDirection(static_cast<TBiasDirection>(v.BiasDirection));
  c.SetBiasWidth(v.BiasWidth);
  c.SetBiasStyle(static_cast<TPenStyle>(v.BiasStyle));
  c.SetTransparentColor(v.TransparentColor);
  c.SetTransparent(v.Transparent);
  c.SetComboItemHeight(v.ComboItemHeight);
  c.SetGraphicLMargin(v.GraphicMargin[0]);
  c.SetGraphicTMargin(v.GraphicMargin[1]);
  c.SetGraphicRMargin(v.GraphicMargin[2]);
  c.SetGraphicBMargin(v.GraphicMargin[3]);
  c.SetTextLMargin(v.TextMargin[0]);
  c.SetTextTMargin(v.TextMargin[1]);
  c.SetTextRMargin(v.TextMargin[2]);
  c.SetTextBMargin(v.TextMargin[3]);
}

// How the text is turned and spaced, and whether it prints.
struct PrintLayoutValues {
  int FontAngle = 0;
  bool ShrinkToFit = false, Printable = true, PrintCurrencyLine = true;
  int VerticalTextSpace = 3;
};

inline void AppendPrintLayoutFields(std::vector<RecordField>& fields, const PrintLayoutValues& v,
                                    int first) {
  fields.insert(fields.end(), {
                                  Int32(first, v.FontAngle),
                                  Bool(first + 1, v.ShrinkToFit),
                                  Bool(first + 2, v.Printable),
                                  Bool(first + 3, v.PrintCurrencyLine),
                                  Int32(first + 4, v.VerticalTextSpace),
                              });
}

template <class CellOrColumn>
void ApplyPrintLayout(const PrintLayoutValues& v, CellOrColumn& c) {
  c.SetFontAngle(v.FontAngle);
  c.SetShrinkToFit(v.ShrinkToFit);
  c.SetPrintable(v.Printable);
  c.SetPrintCurrencyLine(v.PrintCurrencyLine);
  c.SetVerticalTextSpace(v.VerticalTextSpace);
}

// The last fields of both records: the editor's list and case, then the barcode settings.
struct RecordTailValues {
  bool ShowCurrencyLine = true;
  int DropDownCount = 7, CharCase = ecNormal;
  int Modul = 1;
  double Ratio = 2.0;
  int Typ = bcCodeEAN13;
  bool Checksum = false;
  int Method = csmModulo10;
  double Angle = 0;
  TColor BarColor = clWhite, BarColorBar = clBlack;
  bool ShowText = true;
};

inline void AppendTailFields(std::vector<RecordField>& fields, const RecordTailValues& v, int first) {
  fields.insert(fields.end(), {
                                  Bool(first, v.ShowCurrencyLine),
                                  Int32(first + 1, v.DropDownCount),
                                  Byte(first + 2, v.CharCase),
                                  Int32(first + 3, v.Modul),
                                  Double(first + 4, v.Ratio),
                                  Int32(first + 5, v.Typ),
                                  Bool(first + 6, v.Checksum),
                                  Int32(first + 7, v.Method),
                                  Double(first + 8, v.Angle),
                                  Int32(first + 9, v.BarColor),
                                  Int32(first + 10, v.BarColorBar),
                                  Bool(first + 11, v.ShowText),
                              });
}

template <class CellOrColumn>
void ApplyTail(const RecordTailValues& v, CellOrColumn& c) {
  c.SetShowCurrencyLine(v.ShowCurrencyLine);
  c.SetDropDownCount(v.DropDownCount);
  c.SetCharCase(static_cast<TEditCharCase>(v.CharCase));
  c.SetBarCode_Modul(v.Modul);
  c.SetBarCode_Ratio(v.Ratio);
  c.SetBarCode_Typ(static_cast<TzvbBarcodeType>(v.Typ));
  c.SetBarCode_Checksum(v.Checksum);
  c.SetBarCode_CheckSumMethod(static_cast<TzvbCheckSumMethod>(v.Method));
  c.SetBarCode_Angle(v.Angle);
  c.SetBarCode_Color(v.BarColor);
  c.SetBarCode_ColorBar(v.BarColorBar);
  c.SetBarCode_ShowText(v.ShowText);
}

}  // namespace qel::testing
