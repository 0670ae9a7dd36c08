// Demo section: the platform's library-wide settings, as every component sees them.
#include "DemoSection.h"

#include "platform/core/AnsiText.h"
#include "platform/core/Colors.h"
#include "platform/core/Lists.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"

namespace qeldemo {
namespace {

using namespace qel;

// A fixed figure: nothing here asks a real screen, so the dpi line reads the same on every
// machine.
constexpr int kScreenPixelsPerInch = 96;

void AddFormats(TStringList& report) {
  const TFormatSettings& settings = FormatSettings();
  // Date and time add up to one moment, 2024-03-01 14:05:09. The label of the last line below
  // spells it out by hand, so change the two together.
  const TDateTime sample = EncodeDate(2024, 3, 1) + EncodeTime(14, 5, 9, 0);
  report.Add("Numbers and dates (the process locale is never consulted)");
  report.Add("  decimal separator: " + QString(settings.DecimalSeparator));
  report.Add("  thousands separator: " + QString(settings.ThousandSeparator));
  report.Add("  short date format: " + settings.ShortDateFormat);
  report.Add("  long time format: " + settings.LongTimeFormat);
  report.Add("  FloatToStr(1234.5) = " + FloatToStr(1234.5));
  report.Add("  FormatFloat(\"#,##0.00\", 1234567.891) = " + FormatFloat("#,##0.00", 1234567.891));
  report.Add("  CurrToStr(12.5) = " + CurrToStr(Currency::FromDouble(12.5)));
  report.Add("  DateTimeToStr(2024-03-01 14:05:09) = " + DateTimeToStr(sample));
}

void AddText(TStringList& report) {
  // Each of the two characters takes two bytes in GBK, so the line reads D6 D0 CE C4.
  const AnsiString ansi = WideToAnsi(QStringLiteral("中文"));
  report.Add("");
  report.Add("Text");
  report.Add("  wide strings: UTF-16");
  report.Add("  ANSI code page: 936 (GBK); \"中文\" is " +
             QString::fromLatin1(ansi.toHex(' ').toUpper()));
}

void AddScreenAndColours(TStringList& report) {
  report.Add("");
  report.Add("Screen");
  report.Add(QStringLiteral("  %1 dpi").arg(kScreenPixelsPerInch));
  report.Add("");
  report.Add("System colours (one fixed palette)");
  for (TColor color : {clBtnFace, clBtnShadow, clWindow, clWindowText, clHighlight,
                       clHighlightText, clInfoBk}) {
    // A system colour constant names a palette entry and holds no channels of its own, so it is
    // resolved before red, green and blue are taken out. ColorToString still gets the unresolved
    // value, and -16 pads its text on the right to 16 characters.
    const TColor rgb = ColorToRGB(color);
    report.Add(QStringLiteral("  %1 RGB(%2, %3, %4)")
                   .arg(ColorToString(color), -16)
                   .arg(GetRValue(rgb))
                   .arg(GetGValue(rgb))
                   .arg(GetBValue(rgb)));
  }
}

void WritePlatformReport(DemoContext& context) {
  TStringList report;
  report.Add("QelLib platform settings");
  report.Add("");
  AddFormats(report);
  AddText(report);
  AddScreenAndColours(report);
  report.SaveToFile(context.path("platform.txt"));
  // Reported last, so that an exception from the save keeps the file out of the summary.
  context.wrote("platform.txt", "platform settings");
}

const DemoSection section(10, "Platform settings", WritePlatformReport);

}  // namespace
}  // namespace qeldemo
