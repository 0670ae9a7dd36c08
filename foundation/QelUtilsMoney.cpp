// Currency amounts in Chinese capital numerals with money units.
#include <array>

#include "foundation/QelUtils.h"
#include "platform/core/SysUtils.h"

namespace qel {
namespace {

constexpr int kPlaces = 16;
constexpr int kOnes = kPlaces - 1;

const std::array<QString, 10> kCapitalDigits = {
    QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"), QStringLiteral("叁"),
    QStringLiteral("肆"), QStringLiteral("伍"), QStringLiteral("陆"), QStringLiteral("柒"),
    QStringLiteral("捌"), QStringLiteral("玖")};

// Place units from the highest place (0) down to the ones place (15).
const std::array<QString, kPlaces> kPlaceUnits = {
    QStringLiteral("仟"), QStringLiteral("佰"), QStringLiteral("拾"), QStringLiteral("兆"),
    QStringLiteral("仟"), QStringLiteral("佰"), QStringLiteral("拾"), QStringLiteral("亿"),
    QStringLiteral("仟"), QStringLiteral("佰"), QStringLiteral("拾"), QStringLiteral("万"),
    QStringLiteral("仟"), QStringLiteral("佰"), QStringLiteral("拾"), QStringLiteral("元")};

const QString kError = QStringLiteral("Error");
const QString kZero = kCapitalDigits[0];
// What money words put before an amount owed rather than held.
const QString kMinus = QStringLiteral("负");

bool IsGroupUnit(int place) { return place % 4 == 3; }

QString Capital(QChar digit) { return kCapitalDigits[digit.unicode() - u'0']; }

// The amount's size split into its integer places (right-aligned in Digits and Units, empty
// where the number does not reach) and the first two decimals, cut rather than rounded.
struct TMoneyPlaces {
  bool Negative = false;
  std::array<QString, kPlaces> Digits;
  std::array<QString, kPlaces> Units;
  QString Fraction;

  QString Joined() const {
    QString text = Negative ? kMinus : QString();
    for (int k = 0; k < kPlaces; ++k) text += Digits[k] + Units[k];
    return text;
  }
};

// False when the amount has too many integer places to be written. The sign is taken off the
// text before its digits are read (the minus sign is no digit), so a negative amount is written
// as its size after "负"; the text keeps the lowest amount whole, whose size has no Currency.
bool SplitAmount(Currency value, TMoneyPlaces& places) {
  QString text = CurrToStr(value);
  places.Negative = text.startsWith(u'-');
  if (places.Negative) text.remove(0, 1);
  const qsizetype point = text.indexOf(u'.') + 1;
  if (point > kPlaces || (point == 0 && text.size() > kPlaces)) return false;
  QString integer = text;
  if (point > 0) {
    places.Fraction = text.mid(point, 2);
    integer = text.left(point - 1);
  }
  for (qsizetype i = 0; i < integer.size(); ++i) {
    const int k = kOnes - static_cast<int>(integer.size() - 1 - i);
    places.Digits[k] = Capital(integer[i]);
    places.Units[k] = kPlaceUnits[k];
  }
  return true;
}

// Keeps, of a run of zeros, only the one next to a lower non-zero digit of the same group;
// group units stay unless their whole group is empty.
void CollapseZeros(TMoneyPlaces& places) {
  bool prevNonZero = true;
  bool onlyZerosInGroup = true;
  for (int k = kOnes; k >= 0; --k) {
    if (IsGroupUnit(k)) onlyZerosInGroup = true;
    if (places.Digits[k] != kZero) {
      prevNonZero = true;
      onlyZerosInGroup = false;
      continue;
    }
    if (!IsGroupUnit(k)) places.Units[k].clear();
    if (onlyZerosInGroup || !prevNonZero) places.Digits[k].clear();
    prevNonZero = false;
  }
  for (int group = 11; group >= 3; group -= 4) {
    const int first = group == 3 ? 1 : group - 3;
    bool empty = true;
    for (int k = first; k <= group; ++k) empty = empty && places.Digits[k].isEmpty();
    if (empty) places.Units[group].clear();
  }
}

QString ShortFraction(const QString& fraction) {
  if (fraction.isEmpty() || fraction.toInt() == 0) return QStringLiteral("整");
  if (fraction.size() == 1) return "." + Capital(fraction[0]) + QStringLiteral("角");
  if (fraction[0] == u'0') return QStringLiteral(".零角") + Capital(fraction[1]) + QStringLiteral("分");
  return "." + Capital(fraction[0]) + QStringLiteral("角") + Capital(fraction[1]) + QStringLiteral("分");
}

QString FullFraction(const QString& fraction) {
  if (fraction.isEmpty()) return QStringLiteral("零角零分");
  if (fraction.size() == 1) return Capital(fraction[0]) + QStringLiteral("角零分");
  return Capital(fraction[0]) + QStringLiteral("角") + Capital(fraction[1]) + QStringLiteral("分");
}

}  // namespace

const WideString ChiNums[32] = {
    QStringLiteral("○"),     QStringLiteral("一"),     QStringLiteral("二"),
    QStringLiteral("三"),     QStringLiteral("四"),     QStringLiteral("五"),
    QStringLiteral("六"),     QStringLiteral("七"),     QStringLiteral("八"),
    QStringLiteral("九"),     QStringLiteral("十"),     QStringLiteral("十一"),
    QStringLiteral("十二"),   QStringLiteral("十三"),   QStringLiteral("十四"),
    QStringLiteral("十五"),   QStringLiteral("十六"),   QStringLiteral("十七"),
    QStringLiteral("十八"),   QStringLiteral("十九"),   QStringLiteral("二十"),
    QStringLiteral("二十一"), QStringLiteral("二十二"), QStringLiteral("二十三"),
    QStringLiteral("二十四"), QStringLiteral("二十五"), QStringLiteral("二十六"),
    QStringLiteral("二十七"), QStringLiteral("二十八"), QStringLiteral("二十九"),
    QStringLiteral("三十"),   QStringLiteral("三十一")};

WideString ChineseMoney(Currency Value) {
  if (Value == Currency(0)) return kZero + kPlaceUnits[kOnes];
  TMoneyPlaces places;
  if (!SplitAmount(Value, places)) return kError;
  CollapseZeros(places);
  return places.Joined() + ShortFraction(places.Fraction);
}

WideString ChineseFullMoney(Currency Value) {
  if (Value == Currency(0)) return kZero + kPlaceUnits[kOnes];
  TMoneyPlaces places;
  if (!SplitAmount(Value, places)) return kError;
  return places.Joined() + FullFraction(places.Fraction);
}

}  // namespace qel
