// Fuzz target of the text-to-number, date and format routines. Input: a settings byte, a double
// and an int64 (little-endian), then UTF-8 text. Settings: bit 0 switches to comma decimals and
// day-first dates; bits 1-2 pick the FloatToStrF style; the int64's low bytes give its
// precision and digits. Whatever a reader accepts must format, and formatting it must read back
// as the value (numbers, currency, integers) or as the same text (dates, which keep seconds).
// Format, FormatFloat and FormatDateTime take the text as their pattern, the int64, the
// double and the text as arguments, and raise nothing but the conversion error.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"

namespace {

void Require(bool condition, const std::string& what) {
  if (!condition) throw std::logic_error(what);
}

// Sets the library-wide settings for one input and puts the defaults back afterwards.
class ScopedSettings {
 public:
  explicit ScopedSettings(bool european) : saved_(qel::FormatSettings()) {
    if (!european) return;
    qel::TFormatSettings& settings = qel::FormatSettings();
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    settings.DateSeparator = u'/';
    settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  }
  ~ScopedSettings() { qel::FormatSettings() = saved_; }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

 private:
  qel::TFormatSettings saved_;
};

void CheckFloat(double value) {
  if (!std::isfinite(value)) return;
  // The shortest decimal has at most 17 digits, so 17 significant digits read back exactly.
  for (const qel::TFloatFormat format : {qel::ffGeneral, qel::ffExponent}) {
    const QString text = qel::FloatToStrF(value, format, 17, 0);
    double again = 0;
    Require(qel::TryStrToFloat(text, again) && again == value,
            "'" + text.toStdString() + "' does not read back as the value it was written from");
  }
}

void CheckReaders(const QString& text) {
  double real = 0;
  if (qel::TryStrToFloat(text, real)) CheckFloat(real);

  qel::Currency money;
  if (qel::TryStrToCurr(text, money)) {
    Require(qel::StrToCurr(qel::CurrToStr(money)) == money, "currency does not read back");
  }

  int integer = 0;
  if (qel::TryStrToInt(text, integer)) {
    Require(qel::StrToInt(qel::IntToStr(integer)) == integer, "integer does not read back");
  }

  qel::TDateTime date = 0;
  if (qel::TryStrToDate(text, date)) {
    Require(qel::StrToDate(qel::DateToStr(date)) == date, "date does not read back");
  }
  if (qel::TryStrToDateTime(text, date)) {
    const QString shown = qel::DateTimeToStr(date);
    // The text shows whole seconds, so a time under one second reads back as midnight, which
    // shows as the date alone.
    int hour = 0, min = 0, sec = 0, msec = 0;
    qel::DecodeTime(date, hour, min, sec, msec);
    const QString again = qel::DateTimeToStr(qel::StrToDateTime(shown));
    Require(again == shown || (hour == 0 && min == 0 && sec == 0 && again == qel::DateToStr(date)),
            "'" + shown.toStdString() + "' does not read back as itself");
    qel::TimeToStr(date);
  }
}

void CheckWriters(const QString& text, double real, int64_t integer, uint8_t settings) {
  try {
    qel::Format(text, {integer, real, text});
  } catch (const qel::EConvertError&) {
  }
  qel::FormatFloat(text, real);
  const auto style = static_cast<qel::TFloatFormat>((settings >> 1) & 3);
  qel::FloatToStrF(real, style, static_cast<int8_t>(integer), static_cast<int8_t>(integer >> 8));
  CheckFloat(real);
  qel::IntToStr(integer);
  if (real >= qel::MinDateTime - 1 && real < qel::MaxDateTime) {
    qel::DateTimeToStr(real);
    qel::FormatDateTime(text, real);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t header = 1 + sizeof(double) + sizeof(int64_t);
  if (size < header) return 0;
  double real = 0;
  int64_t integer = 0;
  std::memcpy(&real, data + 1, sizeof real);
  std::memcpy(&integer, data + 1 + sizeof real, sizeof integer);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + header),
                                         static_cast<qsizetype>(size - header));
  ScopedSettings settings(data[0] & 1);
  CheckReaders(text);
  CheckWriters(text, real, integer, data[0]);
  return 0;
}
