// Code 128 and EAN-128 (GS1-128): control tokens, the automatic choice of code sets and the
// symbol values.
#include "graphics/barcode/BarcodeSymbologies.h"

#include <array>
#include <vector>

namespace qel::barcode {
namespace {

// Six elements per value 0..105, bar first; the stop pattern has seven.
constexpr std::array<const char*, 106> Code128Widths = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
constexpr const char* StopWidths = "2331112";

// One element of the text: a plain character or a control token ("&A;" and so on, whose
// letter is kept upper case).
struct Unit {
  bool token = false;
  char c = 0;
  bool isSetToken() const { return token && (c == 'A' || c == 'B' || c == 'C'); }
  bool isDigit() const { return !token && c >= '0' && c <= '9'; }
};
using Units = std::vector<Unit>;

bool IsTokenLetter(char c) { return QByteArray("ABCS1234").contains(c); }

QByteArray NormaliseFnc1(const QByteArray& text) {
  if (!text.contains("&FNC1;")) return text;
  QByteArray normalised = text;
  return normalised.replace("&FNC1;", "&1;");
}

Units Tokenize(const QByteArray& text) {
  Units units;
  units.reserve(size_t(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 2 < text.size() && text[i + 2] == ';') {
      const char letter = char(QChar::toUpper(uint(uchar(text[i + 1]))));
      if (IsTokenLetter(letter)) {
        units.push_back({true, letter});
        i += 2;
        continue;
      }
    }
    units.push_back({false, text[i]});
  }
  return units;
}

// Set A holds the control characters and upper case, set B upper and lower case; 0 when both
// (or neither) hold the character.
char OnlySetOf(const Unit& unit) {
  if (unit.token) return 0;
  const auto code = static_cast<unsigned char>(unit.c);
  if (code < 32) return 'A';
  if (code >= 96 && code < 128) return 'B';
  return 0;
}

// The number of digits from pos that go to set C: the even part of a run of at least four
// digits with at least five elements left from its start.
size_t SetCDigits(const Units& units, size_t pos) {
  size_t run = 0;
  while (pos + run < units.size() && units[pos + run].isDigit()) ++run;
  if (run < 4 || units.size() - pos < 5) return 0;
  return run / 2 * 2;
}

// End of the set A/B run from pos and its set: it extends while characters agree and stops
// before digits that go to set C.
size_t RunEnd(const Units& units, size_t pos, char& runSet) {
  runSet = 0;
  size_t end = pos;
  while (end < units.size()) {
    if (end > pos && SetCDigits(units, end) > 0) break;
    const char only = OnlySetOf(units[end]);
    if (only != 0 && runSet != 0 && only != runSet) break;
    if (only != 0) runSet = only;
    ++end;
  }
  if (runSet == 0) runSet = 'B';
  return end;
}

Units ChooseSets(const Units& text) {
  Units units;
  units.reserve(text.size());
  for (const Unit& unit : text) {
    if (!unit.isSetToken() && !(unit.token && unit.c == 'S')) units.push_back(unit);
  }
  Units chosen;
  chosen.reserve(units.size() + 4);
  char current = 0;
  for (size_t pos = 0; pos < units.size();) {
    const size_t digits = SetCDigits(units, pos);
    if (digits > 0) {
      chosen.push_back({true, 'C'});
      chosen.insert(chosen.end(), units.begin() + pos, units.begin() + pos + digits);
      current = 'C';
      pos += digits;
      continue;
    }
    char runSet = 0;
    const size_t end = RunEnd(units, pos, runSet);
    if (end - pos == 1 && (current == 'A' || current == 'B') && runSet != current) {
      chosen.push_back({true, 'S'});
    } else {
      chosen.push_back({true, runSet});
      current = runSet;
    }
    chosen.insert(chosen.end(), units.begin() + pos, units.begin() + end);
    pos = end;
  }
  return chosen;
}

[[noreturn]] void Invalid() { Fail("Invalid Barcode"); }

int CharValue(char c, char set) {
  const auto code = static_cast<unsigned char>(c);
  if (set == 'A' && code < 96) return code < 32 ? code + 64 : code - 32;
  if (set == 'B' && code >= 32 && code < 128) return code - 32;
  Invalid();
}

// The code values of a token in a set; none for a change to the set already in use. The
// function tokens and the shift have no code in set C.
std::vector<int> TokenValues(char token, char& set, bool& shift) {
  switch (token) {
    case 'A': case 'B': case 'C': {
      if (token == set) return {};
      set = token;
      return {token == 'A' ? 101 : token == 'B' ? 100 : 99};
    }
    case '1': return {102};
    default: break;
  }
  if (set == 'C') Invalid();
  switch (token) {
    case 'S': shift = true; return {98};
    case '2': return {97};
    case '3': return {96};
    default: return {set == 'A' ? 101 : 100};
  }
}

// The symbol values after the start code: each unit's code in the set then in force.
std::vector<int> SymbolValues(const Units& units, char set) {
  std::vector<int> values;
  values.reserve(units.size());
  bool shift = false;
  for (size_t i = 1; i < units.size(); ++i) {
    const Unit& unit = units[i];
    if (unit.token) {
      if (shift) Invalid();
      for (int value : TokenValues(unit.c, set, shift)) values.push_back(value);
    } else if (set == 'C') {
      if (!unit.isDigit() || i + 1 >= units.size() || !units[i + 1].isDigit()) Invalid();
      values.push_back(DigitValue(unit.c) * 10 + DigitValue(units[++i].c));
    } else {
      values.push_back(CharValue(unit.c, shift ? char('A' + 'B' - set) : set));
      shift = false;
    }
  }
  if (shift) Invalid();
  return values;
}

QByteArray Code128Symbol(const Units& units) {
  if (units.empty() || !units[0].isSetToken()) Invalid();
  const char set = units[0].c;
  const int start = 103 + (set - 'A');
  const std::vector<int> values = SymbolValues(units, set);
  int check = start;
  QByteArray modules;
  modules.reserve(qsizetype(6 * values.size() + 19));
  AppendWidthModules(modules, Code128Widths[start]);
  for (size_t i = 0; i < values.size(); ++i) {
    check += values[i] * int(i + 1);
    AppendWidthModules(modules, Code128Widths[values[i]]);
  }
  AppendWidthModules(modules, Code128Widths[check % 103]);
  AppendWidthModules(modules, StopWidths);
  return modules;
}

bool IsEan128(TzvbBarcodeType typ) {
  return typ == bcCodeEAN128 || typ == bcCodeEAN128A || typ == bcCodeEAN128B ||
         typ == bcCodeEAN128C;
}

char FixedSet(TzvbBarcodeType typ) {
  switch (typ) {
    case bcCode128A: case bcCodeEAN128A: return 'A';
    case bcCode128B: case bcCodeEAN128B: return 'B';
    case bcCode128C: case bcCodeEAN128C: return 'C';
    default: return 0;
  }
}

// The text that goes into the symbol: EAN-128 adds the modulo-10 check digit of its digits.
QByteArray EncodedText(const TBarcodeSettings& settings) {
  QByteArray text = NormaliseFnc1(settings.Text);
  if (IsEan128(settings.Typ) && settings.Checksum && settings.CheckSumMethod == csmModulo10) {
    text += char('0' + Modulo10Digit(StripCode128Tokens(text)));
  }
  return text;
}

}  // namespace

QByteArray Code128(Job& job) {
  const TBarcodeSettings& settings = job.settings;
  const bool ean = IsEan128(settings.Typ);
  Units units = Tokenize(EncodedText(settings));
  if (const char set = FixedSet(settings.Typ)) {
    units.insert(units.begin(), {true, set});
  } else {
    units = ChooseSets(units);
  }
  if (ean && !units.empty()) units.insert(units.begin() + 1, {true, '1'});
  return Code128Symbol(units);
}

}  // namespace qel::barcode

namespace qel {

QByteArray Code128ReadableText(const TBarcodeSettings& settings) {
  return StripCode128Tokens(barcode::EncodedText(settings));
}

QByteArray StripCode128Tokens(const QByteArray& text) {
  QByteArray plain;
  for (const auto& unit : barcode::Tokenize(barcode::NormaliseFnc1(text))) {
    if (!unit.token) plain += unit.c;
  }
  return plain;
}

}  // namespace qel
