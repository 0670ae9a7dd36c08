// EAN-8, EAN-13, UPC-A, UPC-E and the UPC add-ons of 2 and 5 digits.
#include "graphics/barcode/BarcodeSymbologies.h"

#include <QByteArrayView>
#include <array>

namespace qel::barcode {
namespace {

// Set A digits as widths gap-bar-gap-bar; set C is the same widths bar first, set B is set C
// mirrored.
constexpr std::array<const char*, 10> SetAWidths = {"3211", "2221", "2122", "1411", "1132",
                                                    "1231", "1114", "1312", "1213", "3112"};

enum class DigitSet { A, B, C };

void AppendEanDigit(QByteArray& modules, char digit, DigitSet set) {
  const char* widths = SetAWidths[DigitValue(digit)];
  const bool barFirst = set == DigitSet::C;
  // Written in place: appending character by character costs more than the modules.
  const qsizetype start = modules.size();
  modules.resize(start + 4);
  char* const out = modules.data() + start;
  for (int i = 0; i < 4; ++i) {
    const int width = DigitValue(widths[set == DigitSet::B ? 3 - i : i]);
    out[i] = (i % 2 == 0) == barFirst ? Bar(width) : Gap(width);
  }
}

void AppendEanDigits(QByteArray& modules, QByteArrayView digits, DigitSet set) {
  for (char c : digits) AppendEanDigit(modules, c, set);
}

// Digits under a parity pattern: "o" set A (odd parity), "E" set B (even parity).
void AppendParityDigits(QByteArray& modules, QByteArrayView digits, const char* parity) {
  for (qsizetype i = 0; i < digits.size(); ++i) {
    AppendEanDigit(modules, digits[i], parity[i] == 'o' ? DigitSet::A : DigitSet::B);
  }
}

// An EAN or UPC-A symbol, built in one buffer: the guard, the left half that appendLeft writes,
// the centre guard, the right digits in set C and the guard.
template <typename AppendLeft>
QByteArray EanSymbol(AppendLeft appendLeft, QByteArrayView right) {
  QByteArray modules;
  modules.reserve(72);
  modules += "505";
  appendLeft(modules);
  modules += "05050";
  AppendEanDigits(modules, right, DigitSet::C);
  modules += "505";
  return modules;
}

// Parity of EAN-13 digits 2 to 7 by the first digit.
constexpr std::array<const char*, 10> Ean13Parity = {"oooooo", "ooEoEE", "ooEEoE", "ooEEEo",
                                                     "oEooEE", "oEEooE", "oEEEoo", "oEoEoE",
                                                     "oEoEEo", "oEEoEo"};

// Parity of UPC-E digits (number system 0) by the check digit; number system 1 is the
// complement.
constexpr std::array<const char*, 10> UpcEParity = {"EEEooo", "EEoEoo", "EEooEo", "EEoooE",
                                                    "EoEEoo", "EooEEo", "EoooEE", "EoEoEo",
                                                    "EoEooE", "EooEoE"};

QByteArray UpcEParityRow(int checkDigit, int numberSystem) {
  QByteArray row = UpcEParity[checkDigit];
  if (numberSystem == 1) {
    for (char& c : row) c = c == 'E' ? 'o' : 'E';
  }
  return row;
}

// The UPC-A number a UPC-E symbol stands for (without its check digit): the last of the six
// digits tells where the zeros that UPC-E suppresses belong.
QByteArray ExpandUpcE(const QByteArray& d, int numberSystem) {
  const QByteArray ns(1, char('0' + numberSystem));
  switch (d[5]) {
    case '0': case '1': case '2': return ns + d.mid(0, 2) + d[5] + "0000" + d.mid(2, 3);
    case '3': return ns + d.mid(0, 3) + "00000" + d.mid(3, 2);
    case '4': return ns + d.mid(0, 4) + "00000" + d[4];
    default: return ns + d.mid(0, 5) + "0000" + d[5];
  }
}

void RequireLength(const QByteArray& text, int length, const char* name) {
  if (text.size() != length) Fail(QString("Invalid Text len (%1)").arg(name));
}

// An add-on: its start, then the digits separated by "05".
QByteArray AddOnModules(const QByteArray& digits, const char* parity) {
  QByteArray modules = "506";
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0) modules += "05";
    AppendParityDigits(modules, QByteArrayView(digits).sliced(i, 1), parity + i);
  }
  return modules;
}

int Supp5CheckDigit(const QByteArray& d) {
  return (3 * (DigitValue(d[0]) + DigitValue(d[2]) + DigitValue(d[4])) +
          9 * (DigitValue(d[1]) + DigitValue(d[3]))) % 10;
}

}  // namespace

QByteArray CodeEAN8(Job& job) {
  QByteArray& text = job.settings.Text;
  // The first seven digits are the data, as EAN-13 takes the first twelve.
  if (job.settings.Checksum) {
    text = DoCheckSumming(PadLeft(text.left(7), 7), job.settings.CheckSumMethod);
  } else {
    text = PadLeft(text, 8);
  }
  RequireLength(text, 8, "EAN8");
  const QByteArrayView digits(text);
  return EanSymbol([&](QByteArray& m) { AppendEanDigits(m, digits.sliced(0, 4), DigitSet::A); }, digits.sliced(4));
}

QByteArray CodeEAN13(Job& job) {
  QByteArray& text = job.settings.Text;
  // The first twelve digits are the data; the thirteenth is the check digit.
  if (job.settings.Checksum) {
    text = DoCheckSumming(PadLeft(text.left(12), 12), job.settings.CheckSumMethod);
  } else {
    text = PadLeft(text, 13);
  }
  RequireLength(text, 13, "EAN13");
  const QByteArrayView digits(text);
  const char* parity = Ean13Parity[DigitValue(text[0])];
  return EanSymbol([&](QByteArray& m) { AppendParityDigits(m, digits.sliced(1, 6), parity); }, digits.sliced(7));
}

QByteArray CodeUPC_A(Job& job) {
  QByteArray& text = job.settings.Text;
  text = PadLeft(text, 12);
  // Without a check rule the given twelfth digit stays.
  if (job.settings.Checksum && job.settings.CheckSumMethod != csmNone) {
    text = DoCheckSumming(text.left(11), job.settings.CheckSumMethod);
  }
  RequireLength(text, 12, "UPC_A");
  const QByteArrayView digits(text);
  return EanSymbol([&](QByteArray& m) { AppendEanDigits(m, digits.sliced(0, 6), DigitSet::A); }, digits.sliced(6));
}

QByteArray CodeUPC_E(Job& job, int numberSystem) {
  QByteArray& text = job.settings.Text;
  text = PadLeft(text, 7);
  RequireLength(text, 7, numberSystem == 0 ? "UPC_E0" : "UPC_E1");
  const QByteArray digits = text.left(6);
  int check = DigitValue(text[6]);
  if (job.settings.CheckSumMethod == csmModulo10) {
    // A reader checks the digit against the expanded UPC-A number, not the six digits.
    check = Modulo10Digit(ExpandUpcE(digits, numberSystem));
    if (job.settings.Checksum) text = digits + char('0' + check);
  }
  QByteArray modules = "505";
  AppendParityDigits(modules, digits, UpcEParityRow(check, numberSystem).constData());
  return modules + "050505";
}

QByteArray CodeUPC_Supp5(Job& job) {
  QByteArray& text = job.settings.Text;
  text = PadLeft(text, 5);
  const QByteArray digits = text.left(5);
  const int check = Supp5CheckDigit(digits);
  if (job.settings.Checksum) text = digits + char('0' + check);
  return AddOnModules(digits, UpcEParity[check] + 1);
}

QByteArray CodeUPC_Supp2(Job& job) {
  QByteArray& text = job.settings.Text;
  text = PadLeft(text, 2);
  const QByteArray digits = text.left(2);
  const int value = DigitValue(digits[0]) * 10 + DigitValue(digits[1]);
  if (job.settings.Checksum) {
    text = digits + char('0' + (9 * DigitValue(digits[0]) + 3 * DigitValue(digits[1])) % 10);
  }
  static constexpr std::array<const char*, 4> Parity = {"oo", "oE", "Eo", "EE"};
  return AddOnModules(digits, Parity[value % 4]);
}

}  // namespace qel::barcode
