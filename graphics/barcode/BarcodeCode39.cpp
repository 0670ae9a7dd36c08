// Code 39 and Code 93 with their full-ASCII forms.
#include "graphics/barcode/BarcodeSymbologies.h"

#include <array>
#include <vector>

namespace qel::barcode {
namespace {

// The 43 data characters of Code 39 and Code 93 in value order.
constexpr std::string_view Code39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Nine elements per character, bar first, "2" wide; the last entry is the start/stop "*".
constexpr std::array<const char*, 44> Code39Widths = {
    "111221211", "211211112", "112211112", "212211111", "111221112", "211221111", "112221111",
    "111211212", "211211211", "112211211", "211112112", "112112112", "212112111", "111122112",
    "211122111", "112122111", "111112212", "211112211", "112112211", "111122211", "211111122",
    "112111122", "212111121", "111121122", "211121121", "112121121", "111111222", "211111221",
    "112111221", "111121221", "221111112", "122111112", "222111111", "121121112", "221121111",
    "122121111", "121111212", "221111211", "122111211", "121212111", "121211121", "121112121",
    "111212121", "121121211"};
constexpr int Code39StartStop = 43;

// Six elements per value; values 43..46 are the shift characters ($) (%) (/) (+).
constexpr std::array<const char*, 47> Code93Widths = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211",
    "141111", "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212",
    "112311", "122112", "132111", "111123", "111222", "111321", "121122", "131121", "212112",
    "212211", "211122", "211221", "221121", "222111", "112122", "112221", "122121", "123111",
    "121131", "311112", "311211", "321111", "112131", "113121", "211131", "121221", "312111",
    "311121", "122211"};

// The full-ASCII sequence of every character below 128: a shift character ('$', '%', '/',
// '+') and a letter, or the character itself.
constexpr std::array<const char*, 128> FullAscii = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};

QByteArray ToFullAscii(const QByteArray& text) {
  QByteArray converted;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 128) converted += FullAscii[code];
  }
  return converted;
}

int Code39Value(char c) {
  const size_t index = Code39Chars.find(c);
  return index == std::string_view::npos ? -1 : int(index);
}

// A character and the narrow gap after it.
void AppendCode39Char(QByteArray& modules, int value) {
  AppendWidthModules(modules, Code39Widths[value]);
  modules += '0';
}

// A Code 93 check value: weights 1, 2, ... from the last value leftward, back to 1 after wrap.
// K is taken over the data and C, so the data's weights start at 2 there.
int Code93Check(const std::vector<int>& values, int wrap) {
  int sum = 0;
  int weight = 1;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sum += *it * weight;
    weight = weight == wrap ? 1 : weight + 1;
  }
  return sum % 47;
}

QByteArray Code93Symbol(std::vector<int> values) {
  values.push_back(Code93Check(values, 20));
  values.push_back(Code93Check(values, 15));
  QByteArray widths = "111141";
  for (int value : values) widths += Code93Widths[value];
  widths += "1111411";
  return WidthDigitsToModules(widths.toStdString());
}

// A full-ASCII sequence in Code 93 values: the shift characters stand before a letter.
std::vector<int> Code93ExtendedValues(const QByteArray& text) {
  std::vector<int> values;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 128) continue;
    const char* sequence = FullAscii[code];
    if (sequence[1] == '\0') {
      values.push_back(Code39Value(sequence[0]));
      continue;
    }
    const int shift = std::string_view("$%/+").find(sequence[0]);
    values.push_back(43 + shift);
    values.push_back(Code39Value(sequence[1]));
  }
  return values;
}

}  // namespace

QByteArray Code39(Job& job) {
  QByteArray modules;
  modules.reserve(10 * (job.settings.Text.size() + 3));
  AppendCode39Char(modules, Code39StartStop);
  int sum = 0;
  for (char c : job.settings.Text) {
    const int value = Code39Value(c);
    if (value < 0) continue;
    AppendCode39Char(modules, value);
    sum += value;
  }
  if (job.settings.Checksum) AppendCode39Char(modules, sum % 43);
  AppendWidthModules(modules, Code39Widths[Code39StartStop]);
  return modules;
}

QByteArray Code39Extended(Job& job) {
  const QByteArray original = job.settings.Text;
  job.settings.Text = ToFullAscii(original);
  QByteArray modules = Code39(job);
  job.settings.Text = original;
  return modules;
}

QByteArray Code93(Job& job) {
  std::vector<int> values;
  for (char c : job.settings.Text) {
    const int value = Code39Value(c);
    if (value < 0) {
      Fail(QString("%1:Code93 bad Data <%2>")
               .arg(job.className, QString::fromLatin1(job.settings.Text)));
    }
    values.push_back(value);
  }
  return Code93Symbol(std::move(values));
}

QByteArray Code93Extended(Job& job) {
  return Code93Symbol(Code93ExtendedValues(job.settings.Text));
}

}  // namespace qel::barcode
