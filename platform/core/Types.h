#pragma once
// Value types shared by every layer: date-times as days, fixed-point money, the 10-byte
// extended real of stored files, Win32-style integer scaling, the two rounding rules and a
// deterministic random generator.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>
#include <compare>
#include <cstdint>

namespace qel {

// ---------------------------------------------------------------------------------------------
// TDateTime: days since 1899-12-30 00:00; the fraction is the time of day. For dates before the
// epoch the integral part still counts the days and the fraction's absolute value is the time,
// so -1.25 is 1899-12-29 06:00.
using TDateTime = double;

constexpr int MSecsPerDay = 24 * 60 * 60 * 1000;
constexpr TDateTime MinDateTime = -657434.0;    // 0100-01-01
constexpr TDateTime MaxDateTime = 2958465.99999;  // 9999-12-31 23:59:59.999
constexpr int MinYear = 100;
constexpr int MaxYear = 9999;

// Raise EConvertError "Invalid argument to date encode" / "... time encode" when out of range
// (dates from MinYear to MaxYear, so every encoded date decodes and formats again).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
// Answer false (and leave result alone) where the Encode* functions raise.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);

// QtCore views. A TDateTime carries no time zone: it is read from a QDateTime's own date and
// time, and becomes a local QDateTime. A date outside 0100..9999 raises EConvertError.
QDate DateTimeToQDate(TDateTime value);
QTime DateTimeToQTime(TDateTime value);
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateToDateTime(const QDate& date);
TDateTime QTimeToDateTime(const QTime& time);
TDateTime QDateTimeToDateTime(const QDateTime& dateTime);

TDateTime Now();

// ---------------------------------------------------------------------------------------------
// Currency: a signed 64-bit count of ten-thousandths. Arithmetic is exact where the result fits;
// results that do not fit raise EOverflow, a division by zero raises EZeroDivide. Products and
// quotients are rounded to four decimals half to even, as the fixed-point type always has.
class Currency {
 public:
  static constexpr int64_t Scale = 10000;

  constexpr Currency() = default;
  constexpr Currency(int value) : scaled_(int64_t{value} * Scale) {}
  // Rounds half to even at the fourth decimal; NaN, infinities and values beyond the range raise
  // EOverflow.
  static Currency FromDouble(double value);
  static constexpr Currency FromScaled(int64_t scaled) {
    Currency c;
    c.scaled_ = scaled;
    return c;
  }

  constexpr int64_t Scaled() const { return scaled_; }
  double ToDouble() const { return static_cast<double>(scaled_) / Scale; }

  Currency operator-() const;
  Currency& operator+=(Currency other);
  Currency& operator-=(Currency other);
  Currency& operator*=(Currency other);
  Currency& operator/=(Currency other);
  friend Currency operator+(Currency a, Currency b) { return a += b; }
  friend Currency operator-(Currency a, Currency b) { return a -= b; }
  friend Currency operator*(Currency a, Currency b) { return a *= b; }
  friend Currency operator/(Currency a, Currency b) { return a /= b; }
  friend constexpr bool operator==(Currency, Currency) = default;
  friend constexpr auto operator<=>(Currency, Currency) = default;

 private:
  int64_t scaled_ = 0;
};

// Little-endian bytes of the scaled value, as stored files hold a currency.
std::array<uint8_t, 8> EncodeCurrency(Currency value);
Currency DecodeCurrency(const std::array<uint8_t, 8>& bytes);

// ---------------------------------------------------------------------------------------------
// The 80-bit extended real (64-bit mantissa with explicit integer bit, 15-bit exponent biased by
// 16383, sign), little-endian, as stored files hold it. Encoding a double is exact. Decoding
// rounds to the nearest double (ties to even); magnitudes beyond the double range become
// infinities, tiny ones become double denormals or zero; NaNs stay NaN with their sign.
using TExtendedBytes = std::array<uint8_t, 10>;
TExtendedBytes EncodeExtended(double value);
double DecodeExtended(const TExtendedBytes& bytes);

// ---------------------------------------------------------------------------------------------
// a * b / c with a 64-bit intermediate, rounded half away from zero. Answers -1 when c is 0 or
// the result does not fit 32 bits, as the Win32 routine does.
int MulDiv(int a, int b, int c);

// Banker's rounding: halves go to the even neighbour (Round(2.5) == 2, Round(3.5) == 4).
// Raises EInvalidOp for NaN, infinities and values beyond the 64-bit range.
int64_t Round(double value);
// Halves go away from zero (RoundHalfAway(2.5) == 3, RoundHalfAway(-2.5) == -3). Same errors.
int64_t RoundHalfAway(double value);
// RoundHalfAway as an int, for positions on a device.
int RoundHalfAwayToInt(double value);
// Truncates toward zero. Same errors.
int64_t Trunc(double value);
double Frac(double value);

// ---------------------------------------------------------------------------------------------
// A deterministic linear congruential generator over one library-wide 32-bit seed. Tests set
// the seed to replay a sequence; Randomize seeds it from the clock.
uint32_t RandSeed();
void SetRandSeed(uint32_t seed);
void Randomize();
// 0 <= result < range (0 when range <= 0).
int Random(int range);
// 0 <= result < 1.
double Random();

}  // namespace qel
