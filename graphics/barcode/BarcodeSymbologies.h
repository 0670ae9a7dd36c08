#pragma once
// Internal to the barcode encoder: the symbology encoders and the helpers they share.
#include "graphics/barcode/BarcodeEncoder.h"

#include <string_view>

namespace qel::barcode {

// One encoding in progress: the settings (whose Text may be rewritten) and the component's
// class name for messages.
struct Job {
  TBarcodeSettings& settings;
  const QString& className;
};

[[noreturn]] void Fail(const QString& message);

inline char Gap(int widthClass) { return char('0' + widthClass - 1); }
inline char Bar(int widthClass) { return char('5' + widthClass - 1); }
inline char HalfBar(int widthClass) { return char('A' + widthClass - 1); }
inline int DigitValue(char c) { return c - '0'; }

// Widths "1".."4" alternating bar and gap, starting with a bar, as module characters.
QByteArray WidthDigitsToModules(std::string_view widths);
void AppendWidthModules(QByteArray& modules, std::string_view widths);
QByteArray PadLeft(const QByteArray& text, int length);
// The modulo-10 check digit over the digits of text (weights 3 and 1 from the rightmost).
int Modulo10Digit(const QByteArray& text);

QByteArray Code_2_5_interleaved(Job& job);
QByteArray Code_2_5_industrial(Job& job);
QByteArray Code_2_5_matrix(Job& job);
QByteArray Code39(Job& job);
QByteArray Code39Extended(Job& job);
QByteArray Code93(Job& job);
QByteArray Code93Extended(Job& job);
QByteArray CodeMSI(Job& job);
QByteArray CodePostNet(Job& job);
QByteArray CodeCodabar(Job& job);
QByteArray CodeEAN8(Job& job);
QByteArray CodeEAN13(Job& job);
QByteArray CodeUPC_A(Job& job);
QByteArray CodeUPC_E(Job& job, int numberSystem);
QByteArray CodeUPC_Supp2(Job& job);
QByteArray CodeUPC_Supp5(Job& job);
QByteArray Code128(Job& job);

}  // namespace qel::barcode
