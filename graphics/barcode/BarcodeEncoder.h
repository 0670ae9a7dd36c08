#pragma once
// Turning a barcode's text into a module string: one character per bar or gap.
//   "0".."3"  gaps of width class 1..4
//   "5".."8"  full-height bars of width class 1..4
//   "A".."D"  bars of two fifths of the height, standing on the base line, width class 1..4
#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QString>

namespace qel {

// Failures of encoding: text the symbology cannot carry, bad lengths, bad control tokens.
QEL_DECLARE_EXCEPTION(EBarcodeError, EQelError)

enum TzvbBarcodeType {
  bcCode_2_5_interleaved,
  bcCode_2_5_industrial,
  bcCode_2_5_matrix,
  bcCode39,
  bcCode39Extended,
  bcCode128,
  bcCode128A,
  bcCode128B,
  bcCode128C,
  bcCode93,
  bcCode93Extended,
  bcCodeMSI,
  bcCodePostNet,
  bcCodeCodabar,
  bcCodeEAN8,
  bcCodeEAN13,
  bcCodeUPC_A,
  bcCodeUPC_E0,
  bcCodeUPC_E1,
  bcCodeUPC_Supp2,
  bcCodeUPC_Supp5,
  bcCodeEAN128,
  bcCodeEAN128A,
  bcCodeEAN128B,
  bcCodeEAN128C,
};
inline constexpr int BarcodeTypeCount = 25;

enum TzvbCheckSumMethod { csmNone, csmModulo10 };

enum class TzvbBarLineType { white, black, black_half };

struct TBarcodeTypeInfo {
  const char* Name;
  bool Num;  // only digits may be encoded
};
extern const TBarcodeTypeInfo BCdata[BarcodeTypeCount];

// What encoding needs of a barcode. Text is rewritten by the symbologies that pad it or
// complete it with a check digit.
struct TBarcodeSettings {
  QByteArray Text;
  TzvbBarcodeType Typ = bcCodeEAN13;
  bool Checksum = false;
  TzvbCheckSumMethod CheckSumMethod = csmModulo10;
};

// The module string of settings.Typ for settings.Text; className names the component in
// messages. Raises EBarcodeError for text the symbology cannot encode.
QByteArray EncodeBarcode(TBarcodeSettings& settings, const QString& className);

// Appends the modulo-10 check digit (weights 3 and 1 from the rightmost digit) with csmModulo10;
// answers data unchanged with csmNone.
QByteArray DoCheckSumming(const QByteArray& data, TzvbCheckSumMethod method);

// Width class (1..4) and kind of one module character; raises "<className>: internal Error"
// for a character outside the alphabet.
void ModuleElement(char module, const QString& className, int& widthClass, TzvbBarLineType& kind);

// A text with the Code 128 control tokens ("&A;", "&1;", ... and "&FNC1;") removed: the part a
// reader shows.
QByteArray StripCode128Tokens(const QByteArray& text);

bool IsCode128Type(TzvbBarcodeType typ);

// What a reader shows of a Code 128 or EAN-128 symbol: its text without control tokens, with the
// check digit that EAN-128 adds.
QByteArray Code128ReadableText(const TBarcodeSettings& settings);

}  // namespace qel
