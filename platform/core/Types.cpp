/*
 * Converts day-count dates, fixed-point money and 80-bit reals to and from their parts or stored
 * bytes, and supplies checked rounding and a shared random sequence. Date decoding goes through
 * Split and joining a date with a time goes through Compose, which agree on how days before the
 * epoch carry their time. Money arithmetic widens to 128 bits, rounds half to even where it
 * divides, and narrows through one range check. Stored reals are taken apart and rebuilt from
 * their bits, so byte order does not depend on the machine. The random functions advance one
 * process-wide seed atomically.
 */
#include "platform/core/Types.h"

#include <QtEndian>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Exceptions.h"

namespace qel {

namespace {

// Julian day of 1899-12-30, day 0 of TDateTime.
constexpr qint64 EpochJulianDay = 2415019;

// msecs is never negative, even when day is; Split keeps it below one full day.
struct DayAndTime {
  qint64 day;  // days since the epoch
  int msecs;   // milliseconds into that day
};

// Splits a TDateTime into its calendar day and time of day, rounding to the millisecond (a
// time that rounds up to midnight belongs to the next day).
DayAndTime Split(TDateTime value) {
  // Before the epoch a time moves the value below its day, so the first day's times lie
  // below MinDateTime.
  if (!(value > MinDateTime - 1 && value < MaxDateTime + 1)) {
    // The negated range test also sends NaN here, since every comparison with NaN is false.
    throw EConvertError(QStringLiteral("Invalid argument to date decode"));
  }
  // Truncation goes toward zero and the fraction loses its sign: -1.25 gives day -1 and 06:00,
  // which is 1899-12-29 06:00. Flooring would give day -2 and break the match with Compose.
  qint64 day = static_cast<qint64>(std::trunc(value));
  auto msecs = static_cast<int>(std::llround(std::fabs(value - day) * MSecsPerDay));
  // Adding one is right on both sides of the epoch: a value just above -2 rounds to a full day
  // after day -1 and becomes midnight of day 0.
  if (msecs >= MSecsPerDay) {
    msecs -= MSecsPerDay;
    ++day;
  }
  return {day, msecs};
}

// Joins a day and a time; before the epoch the time is subtracted so that the fraction's
// absolute value stays the time of day.
TDateTime Compose(qint64 day, int msecs) {
  const double time = static_cast<double>(msecs) / MSecsPerDay;
  return day < 0 ? day - time : day + time;
}

QDate DayToQDate(qint64 day) { return QDate::fromJulianDay(day + EpochJulianDay); }

int MSecsOf(const QTime& time) { return time.msecsSinceStartOfDay(); }

}  // namespace

// Leaves result untouched on failure. The calendar check knows leap years, so 2024-02-29 passes
// and 2023-02-29 does not. 1900-01-01 encodes as 2.
bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < MinYear || year > MaxYear || !QDate::isValid(year, month, day)) return false;
  result = static_cast<double>(QDate(year, month, day).toJulianDay() - EpochJulianDay);
  return true;
}

// Accepts 00:00:00.000 to 23:59:59.999; hour 24 and second 60 are refused and result stays as it
// was. 06:00 gives 0.25.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999) {
    return false;
  }
  result = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result = 0;
  if (!TryEncodeDate(year, month, day, result)) {
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  }
  return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime result = 0;
  if (!TryEncodeTime(hour, min, sec, msec, result)) {
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  }
  return result;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  DayToQDate(Split(value).day).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  // Peels units off from the smallest up: 45296789 leaves 789 ms, then 45296 s gives 56 s, 754 min
  // gives 34 min, and 12 h remain.
  int msecs = Split(value).msecs;
  msec = msecs % 1000;
  msecs /= 1000;
  sec = msecs % 60;
  msecs /= 60;
  min = msecs % 60;
  hour = msecs / 60;
}

QDate DateTimeToQDate(TDateTime value) { return DayToQDate(Split(value).day); }

QTime DateTimeToQTime(TDateTime value) {
  return QTime::fromMSecsSinceStartOfDay(Split(value).msecs);
}

QDateTime DateTimeToQDateTime(TDateTime value) {
  // One Split serves both halves, so a time that rounds up to midnight moves the date along with
  // it.
  const DayAndTime parts = Split(value);
  return QDateTime(DayToQDate(parts.day), QTime::fromMSecsSinceStartOfDay(parts.msecs));
}

TDateTime QDateToDateTime(const QDate& date) {
  if (!date.isValid()) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  // A valid QDate can still lie outside the supported years; EncodeDate then throws the same
  // message.
  return EncodeDate(date.year(), date.month(), date.day());
}

TDateTime QTimeToDateTime(const QTime& time) {
  if (!time.isValid()) throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return static_cast<double>(MSecsOf(time)) / MSecsPerDay;
}

TDateTime QDateTimeToDateTime(const QDateTime& dateTime) {
  const auto day = static_cast<qint64>(QDateToDateTime(dateTime.date()));
  QTimeToDateTime(dateTime.time());  // validates the time
  // Plain addition would be wrong before the epoch: day -1 at 06:00 must become -1.25, while -1 +
  // 0.25 = -0.75 would decode as 18:00 on day 0.
  return Compose(day, MSecsOf(dateTime.time()));
}

TDateTime Now() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }

// ---------------------------------------------------------------------------------------------

namespace {

using Int128 = __int128;

// Callers compute in 128 bits first, so overflow is seen here before narrowing. Throwing before
// the assignment leaves the Currency operand unchanged.
int64_t CheckedCurrency(Int128 scaled) {
  if (scaled > std::numeric_limits<int64_t>::max() ||
      scaled < std::numeric_limits<int64_t>::min()) {
    throw EOverflow(QStringLiteral("Floating point overflow"));
  }
  return static_cast<int64_t>(scaled);
}

// numerator / denominator rounded half to even.
Int128 DivideHalfEven(Int128 numerator, Int128 denominator) {
  if (denominator == 0) throw EZeroDivide(QStringLiteral("Floating point division by zero"));
  // With a positive denominator, the numerator's sign alone gives the direction of rounding, even
  // when the quotient is 0.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  Int128 quotient = numerator / denominator;
  Int128 twiceRest = (numerator % denominator) * 2;
  if (twiceRest < 0) twiceRest = -twiceRest;
  // 25/10 ties on an even 2 and stays 2; 35/10 ties on an odd 3 and becomes 4; -7/10 has quotient
  // 0 and becomes -1.
  if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0)) {
    quotient += numerator < 0 ? -1 : 1;
  }
  return quotient;
}

}  // namespace

Currency Currency::FromDouble(double value) {
  const double scaled = value * Scale;
  // The limit is 2^63. Written as a negated test, it rejects NaN and infinities as well.
  if (!(std::fabs(scaled) < 9.2233720368547758e18)) {
    throw EOverflow(QStringLiteral("Floating point overflow"));
  }
  return FromScaled(Round(scaled));
}

// The lowest 64-bit value has no positive counterpart; widening first turns that case into
// EOverflow.
Currency Currency::operator-() const { return FromScaled(CheckedCurrency(-Int128{scaled_})); }

Currency& Currency::operator+=(Currency other) {
  scaled_ = CheckedCurrency(Int128{scaled_} + other.scaled_);
  return *this;
}

Currency& Currency::operator-=(Currency other) {
  scaled_ = CheckedCurrency(Int128{scaled_} - other.scaled_);
  return *this;
}

Currency& Currency::operator*=(Currency other) {
  // The raw product carries Scale twice, so one factor is divided out. With four decimals, 1.5 *
  // 2.5 is 15000 * 25000 / 10000 = 37500, or 3.75.
  scaled_ = CheckedCurrency(DivideHalfEven(Int128{scaled_} * other.scaled_, Scale));
  return *this;
}

Currency& Currency::operator/=(Currency other) {
  // Scaling up before dividing keeps the decimals: 1 / 3 is 10000 * 10000 / 30000 = 3333, or
  // 0.3333. A zero divisor raises EZeroDivide.
  scaled_ = CheckedCurrency(DivideHalfEven(Int128{scaled_} * Scale, other.scaled_));
  return *this;
}

// Lowest byte first, in two's complement: a scaled value of -1 becomes eight 0xFF bytes.
// DecodeCurrency is the exact inverse.
std::array<uint8_t, 8> EncodeCurrency(Currency value) {
  std::array<uint8_t, 8> bytes{};
  const auto bits = static_cast<uint64_t>(value.Scaled());
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return bytes;
}

Currency DecodeCurrency(const std::array<uint8_t, 8>& bytes) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t{bytes[i]} << (8 * i);
  return Currency::FromScaled(static_cast<int64_t>(bits));
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr int ExtendedBias = 16383;
constexpr int DoubleBias = 1023;
constexpr uint64_t DoubleFractionMask = (uint64_t{1} << 52) - 1;
// The extended format stores the leading 1 of the mantissa in this bit, whereas a double leaves it
// implied. Encoding must add it and decoding must drop it.
constexpr uint64_t ExtendedIntegerBit = uint64_t{1} << 63;

// Two whole-word stores: every stored cell record holds two of these values.
TExtendedBytes PackExtended(bool negative, int exponent, uint64_t mantissa) {
  TExtendedBytes bytes;
  const uint64_t low = qToLittleEndian(mantissa);
  const auto top = qToLittleEndian(static_cast<uint16_t>(static_cast<unsigned>(exponent) | (negative ? 0x8000u : 0u)));
  std::memcpy(bytes.data(), &low, sizeof low);
  std::memcpy(bytes.data() + sizeof low, &top, sizeof top);
  return bytes;
}

// value >> shift, rounded to nearest with ties to even.
uint64_t ShiftRightRounded(uint64_t value, int shift) {
  if (shift <= 0) return value;
  // Any 64-bit value is less than half a unit once shifted by 65 or more, so it rounds to 0. A
  // shift of exactly 64 can still round up to 1, which is why the work is done in 128 bits.
  if (shift > 64) return 0;
  const unsigned __int128 wide = value;
  const auto kept = static_cast<uint64_t>(wide >> shift);
  const unsigned __int128 rest = wide - (static_cast<unsigned __int128>(kept) << shift);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  // 6 >> 2 keeps 1 with a rest of exactly half, and the odd 1 goes up to 2; 2 >> 2 ties on 0 and
  // stays 0.
  return (rest > half || (rest == half && (kept & 1))) ? kept + 1 : kept;
}

double DoubleFromBits(bool negative, uint64_t bits) {
  return std::bit_cast<double>(bits | (negative ? uint64_t{1} << 63 : 0));
}

}  // namespace

// Exact for every finite double, as the wider format needs no rounding. The 52 fraction bits move
// up 11 places to sit just below the integer bit; 1.0 gets exponent 16383 and mantissa 2^63.
TExtendedBytes EncodeExtended(double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & DoubleFractionMask;
  if (exponent == 0x7FF) {
    // Infinity, or a NaN whose payload and quiet bit move up unchanged.
    return PackExtended(negative, 0x7FFF, ExtendedIntegerBit | (fraction << 11));
  }
  if (exponent == 0) {
    if (fraction == 0) return PackExtended(negative, 0, 0);
    // A double denormal is a normal extended value.
    const int lead = std::countl_zero(fraction);
    // The fraction counts units of 2^-1074, and shifting it left by lead must be paid back in the
    // exponent. The smallest denormal has lead 63 and gets exponent 16383 - 1074 = 15309.
    return PackExtended(negative, ExtendedBias + 63 - 1074 - lead, fraction << lead);
  }
  return PackExtended(negative, exponent - DoubleBias + ExtendedBias,
                      ExtendedIntegerBit | (fraction << 11));
}

double DecodeExtended(const TExtendedBytes& bytes) {
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= uint64_t{bytes[i]} << (8 * i);
  const unsigned top = bytes[8] | (unsigned{bytes[9]} << 8);
  const bool negative = (top & 0x8000) != 0;
  const int exponent = static_cast<int>(top & 0x7FFF);

  if (exponent == 0x7FFF) {
    // The integer bit is ignored when telling infinity from NaN. A NaN must keep a nonzero
    // payload, or its double bits would read as infinity.
    const uint64_t fraction = mantissa & ~ExtendedIntegerBit;
    if (fraction == 0) return negative ? -HUGE_VAL : HUGE_VAL;
    uint64_t payload = fraction >> 11;
    if (payload == 0) payload = uint64_t{1} << 51;  // payload only in the dropped low bits
    return DoubleFromBits(negative, (uint64_t{0x7FF} << 52) | payload);
  }
  // Needed before the normalisation below, which has no leading bit to find in a zero mantissa.
  // The sign of zero is kept.
  if (mantissa == 0) return negative ? -0.0 : 0.0;

  // value = mantissa * 2^power; normalise so the mantissa's top bit is set (this also covers
  // extended denormals and unnormals).
  const int lead = std::countl_zero(mantissa);
  mantissa <<= lead;
  // A stored exponent of 0 has the same scale as 1. For 1.0, power is -63 and binaryExponent is 0.
  const int power = (exponent == 0 ? 1 : exponent) - ExtendedBias - 63 - lead;
  const int binaryExponent = power + 63;  // value = 1.xxx * 2^binaryExponent
  if (binaryExponent > DoubleBias) return negative ? -HUGE_VAL : HUGE_VAL;

  // Normal doubles keep 53 of the 64 mantissa bits. Smaller values go to the denormal path, where
  // the shift is at least 12 and tiny inputs round to a signed zero.
  if (binaryExponent >= 1 - DoubleBias) {
    uint64_t significand = ShiftRightRounded(mantissa, 11);
    int biased = binaryExponent + DoubleBias;
    if (significand >> 53) {  // rounding carried into a new bit
      significand >>= 1;
      ++biased;
    }
    // Rounding can carry the largest finite exponent up to the infinity pattern, which the earlier
    // range check could not foresee.
    if (biased >= 0x7FF) return negative ? -HUGE_VAL : HUGE_VAL;
    return DoubleFromBits(negative,
                          (uint64_t(biased) << 52) | (significand & DoubleFractionMask));
  }
  // Denormal double: the stored fraction counts units of 2^-1074. A carry into bit 52 yields
  // the smallest normal number, whose bits are the same.
  return DoubleFromBits(negative, ShiftRightRounded(mantissa, -1074 - power));
}

// ---------------------------------------------------------------------------------------------

int MulDiv(int a, int b, int c) {
  // Also the answer when the quotient does not fit an int, so callers cannot tell either case from
  // a true result of -1.
  if (c == 0) return -1;
  const int64_t product = int64_t{a} * b;
  int64_t quotient = product / c;
  const int64_t rest = product % c;
  // Rounds halves away from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4. The sign comes from
  // the operands because the quotient may be 0.
  if (2 * (rest < 0 ? -rest : rest) >= (c < 0 ? -int64_t{c} : int64_t{c})) {
    quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  }
  if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min()) {
    return -1;
  }
  return static_cast<int>(quotient);
}

namespace {

// Expects an already rounded value. NaN fails both comparisons and throws like an out-of-range
// number.
int64_t ToInt64Checked(double rounded) {
  // 2^63 is exactly representable; every double below it and at or above -2^63 fits.
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
  }
  return static_cast<int64_t>(rounded);
}

}  // namespace

int64_t Round(double value) {
  if (!std::isfinite(value)) ToInt64Checked(value);
  const double below = std::floor(value);
  const double rest = value - below;
  double rounded = below;
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, which is odd,
  // so it gives -2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0)) rounded = below + 1;
  return ToInt64Checked(rounded);
}

int64_t RoundHalfAway(double value) {
  if (!std::isfinite(value)) ToInt64Checked(value);
  const double magnitude = std::floor(std::fabs(value));
  // Compares the fraction instead of adding 0.5 first, since that sum can itself round up for a
  // value just below one half. 2.5 gives 3 and -2.5 gives -3.
  const double rounded = std::fabs(value) - magnitude >= 0.5 ? magnitude + 1 : magnitude;
  return ToInt64Checked(value < 0 ? -rounded : rounded);
}

int RoundHalfAwayToInt(double value) { return static_cast<int>(RoundHalfAway(value)); }

int64_t Trunc(double value) { return ToInt64Checked(std::trunc(value)); }

// The fraction keeps the sign of the value: -1.25 gives -0.25.
double Frac(double value) { return value - std::trunc(value); }

// ---------------------------------------------------------------------------------------------

namespace {

// Shared by all threads. Relaxed order is enough because no other data is published through it.
std::atomic<uint32_t> seed{0};

uint32_t NextSeed() {
  uint32_t current = seed.load(std::memory_order_relaxed);
  uint32_t next = 0;
  do {
    next = current * 0x08088405u + 1u;
  } while (!seed.compare_exchange_weak(current, next, std::memory_order_relaxed));
  return next;
}

}  // namespace

uint32_t RandSeed() { return seed.load(std::memory_order_relaxed); }

// Storing the same seed again replays the same sequence, provided no other thread draws in
// between.
void SetRandSeed(uint32_t value) { seed.store(value, std::memory_order_relaxed); }

void Randomize() {
  const auto now = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());
  SetRandSeed(static_cast<uint32_t>(now ^ (now >> 32)));
}

int Random(int range) {
  if (range <= 0) return 0;
  // Scales the 32-bit seed to 0..range-1 through its high bits: with range 6, a seed of 2^31 gives
  // 3. A range of zero or less returns earlier without advancing the seed.
  return static_cast<int>((uint64_t{NextSeed()} * static_cast<uint32_t>(range)) >> 32);
}

// Divides by 2^32, so the result can be 0 but stays below 1.
double Random() { return NextSeed() / 4294967296.0; }

}  // namespace qel
