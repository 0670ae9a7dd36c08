// The encoder's entry point, the shared helpers and the simple numeric symbologies
// (the 2 of 5 family, MSI, PostNet) and Codabar.
#include "graphics/barcode/BarcodeSymbologies.h"

#include <array>

namespace qel {

// Indexed directly by TzvbBarcodeType, so the rows must keep the order of the enum. A true Num
// makes EncodeBarcode run CheckNumeric first; the 2 of 5, MSI and PostNet encoders below rely on
// that, since they use DigitValue as a table index without checking it.
const TBarcodeTypeInfo BCdata[BarcodeTypeCount] = {
    {"2_5_interleaved", true}, {"2_5_industrial", true}, {"2_5_matrix", true},
    {"Code39", false},         {"Code39 Extended", false}, {"Code128", false},
    {"Code128A", false},       {"Code128B", false},      {"Code128C", true},
    {"Code93", false},         {"Code93 Extended", false}, {"MSI", true},
    {"PostNet", true},         {"Codebar", false},       {"EAN8", true},
    {"EAN13", true},           {"UPC_A", true},          {"UPC_E0", true},
    {"UPC_E1", true},          {"UPC Supp2", true},      {"UPC Supp5", true},
    {"EAN128", false},         {"EAN128A", false},       {"EAN128B", false},
    {"EAN128C", true},
};

namespace barcode {

void Fail(const QString& message) { throw EBarcodeError(message); }

void AppendWidthModules(QByteArray& modules, std::string_view widths) {
  // Written in place: appending character by character costs more than the modules.
  const qsizetype start = modules.size();
  modules.resize(start + qsizetype(widths.size()));
  // Taken only after resize, which may move the buffer.
  char* const out = modules.data() + start;
  // Positions count from the start of widths, not of modules, so each call begins with a bar
  // whatever was appended before. "1111122" becomes "5050516".
  for (size_t i = 0; i < widths.size(); ++i) {
    const int width = DigitValue(widths[i]);
    out[i] = i % 2 == 0 ? Bar(width) : Gap(width);
  }
}

QByteArray WidthDigitsToModules(std::string_view widths) {
  QByteArray modules;
  modules.reserve(qsizetype(widths.size()));
  AppendWidthModules(modules, widths);
  return modules;
}

// Text that is already long enough comes back whole; nothing is cut off.
QByteArray PadLeft(const QByteArray& text, int length) {
  return text.size() >= length ? text : QByteArray(length - text.size(), '0') + text;
}

// Characters that are not digits are skipped without using up a weight, and 4 - weight flips
// between 3 and 1. "12345" sums to 15 + 4 + 9 + 2 + 3 = 33, which gives 7.
int Modulo10Digit(const QByteArray& text) {
  int sum = 0;
  int weight = 3;
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    if (text[i] < '0' || text[i] > '9') continue;
    sum += DigitValue(text[i]) * weight;
    weight = 4 - weight;
  }
  // The outer % 10 turns the 10 that a sum ending in 0 would give into 0, keeping the result a
  // single digit.
  return (10 - sum % 10) % 10;
}

namespace {

// The 2 of 5 weights 1, 2, 4, 7, 0 of each digit: "1" marks a wide element.
constexpr std::array<const char*, 10> TwoOfFive = {
    "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010"};

// MSI digits are their four bits, most significant first.
QByteArray MsiDigit(int digit) {
  QByteArray modules;
  // A set bit is a wide bar and a narrow gap, a clear bit a narrow bar and a wide gap: 5 is 0101
  // and becomes "51605160".
  for (int bit = 3; bit >= 0; --bit) modules += (digit >> bit) & 1 ? "60" : "51";
  return modules;
}

// The standard MSI modulo-10 check digit: from the rightmost digit leftward every other digit
// is doubled (digits of the product added), the rest are added as they are.
int MsiCheckDigit(const QByteArray& digits) {
  int sum = 0;
  bool doubled = true;
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    int value = DigitValue(digits[i]);
    // For products of 10 to 18, subtracting 9 equals adding the two digits: 7 doubles to 14 and
    // counts as 5. "1234567" sums to 26, so its check digit is 4.
    if (doubled) value = value * 2 > 9 ? value * 2 - 9 : value * 2;
    sum += value;
    doubled = !doubled;
  }
  return (10 - sum % 10) % 10;
}

// PostNet digits: "1" a full bar, "0" a half bar.
constexpr std::array<const char*, 10> PostNetBars = {
    "11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100"};

// The position of a character here is its index in CodabarWidths, so both tables must change
// together.
constexpr std::string_view CodabarChars = "0123456789-$:/.+ABCD";
// Seven elements per character, bar first, "2" wide.
constexpr std::array<const char*, 20> CodabarWidths = {
    "1111122", "1111221", "1112112", "2211111", "1121121", "2111121", "1211112",
    "1211211", "1221111", "2112111", "1112211", "1122111", "2111212", "2121112",
    "2121211", "1121212", "1122121", "1212112", "1112122", "1112221"};

QByteArray CodabarChar(char c, Job& job) {
  const size_t index = CodabarChars.find(c);
  if (index == std::string_view::npos) {
    Fail(QString("%1:Codabar bad Data <%2>")
             .arg(job.className, QString::fromLatin1(job.settings.Text)));
  }
  return WidthDigitsToModules(CodabarWidths[index]);
}

// Trims the text in the settings themselves, so the encoder and the caller see the trimmed form.
// Empty text passes.
void CheckNumeric(TBarcodeSettings& settings) {
  settings.Text = settings.Text.trimmed();
  QByteArray tested = settings.Text;
  if (settings.Typ == bcCode128C || settings.Typ == bcCodeEAN128C) {
    // Control tokens contain characters that are not digits, so they are taken out of the tested
    // copy only; settings.Text keeps them for the encoder.
    tested = StripCode128Tokens(tested);
  }
  for (char c : tested) {
    if (c < '0' || c > '9') Fail("Barcode must be numeric");
  }
}

}  // namespace

QByteArray Code_2_5_interleaved(Job& job) {
  QByteArray& text = job.settings.Text;
  // Digits are encoded in pairs, so the length must be even. For "1234567" the check digit 0 gives
  // "12345670"; without a check digit the zero put in front gives "01234567". text refers to the
  // settings, so the caller sees the completed number.
  if (job.settings.Checksum && text.size() % 2 == 1) {
    text = DoCheckSumming(text, job.settings.CheckSumMethod);
  }
  if (text.size() % 2 == 1) text.prepend('0');
  QByteArray modules = "5050";
  // The first digit of a pair sets the widths of five bars, the second those of the five gaps
  // between them. "12" combines "10001" and "01001" into "6051505061".
  for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
    const char* bars = TwoOfFive[DigitValue(text[i])];
    const char* gaps = TwoOfFive[DigitValue(text[i + 1])];
    for (int j = 0; j < 5; ++j) {
      modules += bars[j] == '1' ? '6' : '5';
      modules += gaps[j] == '1' ? '1' : '0';
    }
  }
  return modules + "605";
}

QByteArray Code_2_5_industrial(Job& job) {
  QByteArray modules = "55055050";
  for (char c : job.settings.Text) {
    // Only the bars carry data here; the gap after each is narrow. Digit 1, "10001", becomes
    // "6050505060".
    for (const char* bit = TwoOfFive[DigitValue(c)]; *bit; ++bit) modules += *bit == '1' ? "60" : "50";
  }
  return modules + "55050550";
}

QByteArray Code_2_5_matrix(Job& job) {
  QByteArray modules = "705050";
  for (char c : job.settings.Text) {
    const char* bits = TwoOfFive[DigitValue(c)];
    for (int j = 0; j < 5; ++j) {
      const bool wide = bits[j] == '1';
      modules += j % 2 == 0 ? (wide ? '6' : '5') : (wide ? '1' : '0');
    }
    // The five elements of a digit start and end with a bar, so a narrow gap must part it from
    // what follows: digit 1 becomes "605060".
    modules += '0';
  }
  return modules + "70505";
}

QByteArray CodeMSI(Job& job) {
  QByteArray modules = "60";
  for (char c : job.settings.Text) modules += MsiDigit(DigitValue(c));
  // The check digit is added whatever settings.Checksum says, and only to the modules;
  // settings.Text stays as it was.
  modules += MsiDigit(MsiCheckDigit(job.settings.Text));
  return modules + "515";
}

QByteArray CodePostNet(Job& job) {
  QByteArray modules = "51";
  for (char c : job.settings.Text) {
    // The height of a bar carries the data, not its width: digit 1, "00011", becomes "A1A1A15151".
    for (const char* bit = PostNetBars[DigitValue(c)]; *bit; ++bit) {
      modules += *bit == '1' ? '5' : 'A';
      modules += '1';
    }
  }
  return modules + "5";
}

QByteArray CodeCodabar(Job& job) {
  // A and B are added here as the start and stop characters. Each character begins and ends with a
  // bar, so a narrow gap follows all but the last.
  QByteArray modules = CodabarChar('A', job) + "0";
  for (char c : job.settings.Text) modules += CodabarChar(c, job) + "0";
  return modules + CodabarChar('B', job);
}

}  // namespace barcode

QByteArray DoCheckSumming(const QByteArray& data, TzvbCheckSumMethod method) {
  if (method != csmModulo10) return data;
  return data + char('0' + barcode::Modulo10Digit(data));
}

void ModuleElement(char module, const QString& className, int& widthClass, TzvbBarLineType& kind) {
  if (module >= '0' && module <= '3') {
    widthClass = module - '0' + 1;
    kind = TzvbBarLineType::white;
  } else if (module >= '5' && module <= '8') {
    widthClass = module - '5' + 1;
    kind = TzvbBarLineType::black;
  } else if (module >= 'A' && module <= 'D') {
    widthClass = module - 'A' + 1;
    kind = TzvbBarLineType::black_half;
  } else {
    // '4', '9' and anything else outside the three ranges end here, with widthClass and kind left
    // unset.
    barcode::Fail(QString("%1: internal Error").arg(className));
  }
}

bool IsCode128Type(TzvbBarcodeType typ) {
  switch (typ) {
    case bcCode128: case bcCode128A: case bcCode128B: case bcCode128C:
    case bcCodeEAN128: case bcCodeEAN128A: case bcCodeEAN128B: case bcCodeEAN128C:
      return true;
    default:
      return false;
  }
}

QByteArray EncodeBarcode(TBarcodeSettings& settings, const QString& className) {
  using namespace barcode;
  const int typ = settings.Typ;
  // Must come before BCdata is indexed, as an enum variable can hold a number outside the table.
  if (typ < 0 || typ >= BarcodeTypeCount) Fail(QString("%1: wrong BarcodeType").arg(className));
  if (BCdata[typ].Num) CheckNumeric(settings);
  // The job holds references, so text that an encoder pads or completes is changed in the caller's
  // settings too.
  Job job{settings, className};
  // All eight Code 128 and EAN-128 types share one encoder, so the switch below has no cases for
  // them.
  if (IsCode128Type(settings.Typ)) return Code128(job);
  switch (settings.Typ) {
    case bcCode_2_5_interleaved: return Code_2_5_interleaved(job);
    case bcCode_2_5_industrial: return Code_2_5_industrial(job);
    case bcCode_2_5_matrix: return Code_2_5_matrix(job);
    case bcCode39: return Code39(job);
    case bcCode39Extended: return Code39Extended(job);
    case bcCode93: return Code93(job);
    case bcCode93Extended: return Code93Extended(job);
    case bcCodeMSI: return CodeMSI(job);
    case bcCodePostNet: return CodePostNet(job);
    case bcCodeCodabar: return CodeCodabar(job);
    case bcCodeEAN8: return CodeEAN8(job);
    case bcCodeEAN13: return CodeEAN13(job);
    case bcCodeUPC_A: return CodeUPC_A(job);
    case bcCodeUPC_E0: return CodeUPC_E(job, 0);
    case bcCodeUPC_E1: return CodeUPC_E(job, 1);
    case bcCodeUPC_Supp2: return CodeUPC_Supp2(job);
    case bcCodeUPC_Supp5: return CodeUPC_Supp5(job);
    // Fail does not return, so no return statement is needed after the switch.
    default: Fail(QString("%1: wrong BarcodeType").arg(className));
  }
}

}  // namespace qel
