/*
 * Turns what a printer can do into a list of named choices, and chosen values back into a device
 * mode. A PDF printer has a short path of its own, with two settings kept in dmPrintQuality and
 * dmColor. For a print queue, a TCupsDestination is opened on the print server's connection,
 * questioned and destroyed again, so the options returned hold only Qt strings. Values travel as
 * the text ValueText gives; captions play no part in matching. A queue's choices are stored in the
 * mode's DriverOptions, where the next call finds them.
 */
#include "platform/printing/PrinterOptions.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

#include "platform/printing/PrintServer.h"

namespace qel {

namespace {

// ---- The PDF printer's own settings

const QString ResolutionOption = QStringLiteral("Resolution"), ColorOption = QStringLiteral("Color");

TPrinterOptions PdfOptions(const TPrinterInfo& Printer, const TDeviceMode& Mode) {
  TPrinterOption resolution{ResolutionOption, QStringLiteral("分辨率"), {}, {}, {}};
  QList<int> dpis{150, 300, 600, 1200};
  // A printer's own resolution is offered even when it is not a usual one: with a Dpi of 203 the
  // list becomes 150, 203, 300, 600, 1200.
  if (!dpis.contains(Printer.Dpi)) dpis << Printer.Dpi;
  std::sort(dpis.begin(), dpis.end());
  for (int dpi : dpis) {
    resolution.Values << QString::number(dpi);
    resolution.Captions << QStringLiteral("%1 dpi").arg(dpi);
  }
  resolution.Value = QString::number(PrintResolution(Printer, Mode));
  TPrinterOption color{ColorOption, QStringLiteral("颜色"), {QStringLiteral("color"), QStringLiteral("monochrome")},
                       {QStringLiteral("彩色"), QStringLiteral("黑白")}, {}};
  // Only an explicit DMCOLOR_MONOCHROME selects black and white; whatever else dmColor holds shows
  // as colour.
  color.Value = Mode.dmColor == DMCOLOR_MONOCHROME ? color.Values[1] : color.Values[0];
  return {resolution, color};
}

// Writes one choice into Mode. The field flags are added with |=, so those of other settings
// survive, and an option of another name changes nothing.
void ApplyPdfOption(const TPrinterOption& Option, TDeviceMode& Mode) {
  if (Option.Name == ResolutionOption) {
    Mode.dmPrintQuality = static_cast<std::int16_t>(Option.Value.toInt());
    Mode.dmFields |= DM_PRINTQUALITY;
  } else if (Option.Name == ColorOption) {
    Mode.dmColor = Option.Value == QStringLiteral("monochrome") ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    Mode.dmFields |= DM_COLOR;
  }
}

// ---- A print queue's settings, asked of CUPS

// The standard settings first; then whatever else the driver takes with a job, except what
// the print and page set-up dialogs set themselves.
const char* const StandardOptions[] = {CUPS_MEDIA_SOURCE, CUPS_SIDES, CUPS_PRINT_COLOR_MODE,
                                       CUPS_PRINT_QUALITY, "printer-resolution"};
// Filters only the names the queue reports; the entries of StandardOptions are not checked against
// it.
const char* const SetElsewhere[] = {CUPS_COPIES, CUPS_MEDIA, "media-col", CUPS_ORIENTATION, "page-ranges",
                                    "multiple-document-handling", "job-name", "job-priority",
                                    "job-hold-until", "job-sheets", CUPS_NUMBER_UP, "page-set",
                                    "output-bin-default", "job-account-id", "job-accounting-user-id",
                                    "job-password", "job-password-encryption"};

// What a failure to read a queue's settings starts with.
QString CannotAsk(const QString& Queue) { return QStringLiteral("Cannot ask the printer %1 for its settings").arg(Queue); }

// One destination of the CUPS server and its capabilities, asked on the errand's connection;
// whatever was asked is freed on every way out, a failure half-way through included.
class TCupsDestination {
 public:
  TCupsDestination(TPrintServerConnection& Server, const QString& Queue)
      : http_(Server.Http()), dests_(Server), dest_(dests_.Find(Queue)) {
    const auto cannotAsk = [&](const QString& Reason) { return EPrinter(CannotAsk(Queue) + QStringLiteral(": ") + Reason); };
    // Statuses up to IPP_STATUS_OK_CONFLICTING are successes. When CUPS reports success or "not
    // found", the queue is simply absent and gets the fixed text; after another error, CUPS's own
    // message tells more.
    if (!dest_)
      throw cannotAsk(cupsLastError() > IPP_STATUS_OK_CONFLICTING && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND
                          ? QString::fromUtf8(cupsLastErrorString())
                          : QStringLiteral("The printer or class does not exist."));
    // Owned by info_ before anything is checked, so a throw from the lines below still frees it.
    info_.reset(cupsCopyDestInfo(http_, dest_));
    Server.CheckAnswered();
    if (!info_) throw cannotAsk(QString::fromUtf8(cupsLastErrorString()));
    Server.Answered();
  }

  // The attribute belongs to info_: it must not be freed by the caller nor used after this object
  // is gone. Null when the queue does not support Name.
  ipp_attribute_t* Supported(const char* Name) const {
    return cupsFindDestSupported(http_, dest_, info_.get(), Name);
  }
  // The value the queue prints with when the job names none.
  QString Default(const char* Name) const {
    // An option set on the destination itself wins over the default the printer reports. Of a
    // default with several values only the first counts.
    if (const char* own = cupsGetOption(Name, dest_->num_options, dest_->options)) return QString::fromUtf8(own);
    ipp_attribute_t* attribute = cupsFindDestDefault(http_, dest_, info_.get(), Name);
    return attribute ? ValueText(attribute, 0) : QString();
  }
  QString OptionCaption(const char* Name) const {
    const char* text = cupsLocalizeDestOption(http_, dest_, info_.get(), Name);
    return text ? QString::fromUtf8(text) : QString::fromUtf8(Name);
  }
  QString ValueCaption(const char* Name, ipp_attribute_t* Attribute, int Index) const {
    QString value = ValueText(Attribute, Index);
    // ValueText gives an enum as its number, which says nothing to a user, so its keyword is
    // looked up first: print-quality 4 becomes "normal", which is then translated. The value
    // stored stays "4".
    if (ippGetValueTag(Attribute) == IPP_TAG_ENUM)
      value = QString::fromUtf8(ippEnumString(Name, ippGetInteger(Attribute, Index)));
    // Without a translation CUPS answers the value it was given: it must outlive the answer.
    const QByteArray given = value.toUtf8();
    const char* text = cupsLocalizeDestValue(http_, dest_, info_.get(), Name, given.constData());
    return text ? QString::fromUtf8(text) : value;
  }
  // The options among Chosen that the driver cannot print together with the option Name set to
  // Value; empty when there are none.
  QStringList Conflicts(const std::map<QString, QString>& Chosen, const QString& Name, const QString& Value) const {
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : Chosen)
      count = cupsAddOption(name.toUtf8().constData(), value.toUtf8().constData(), count, &options);
    // Null arrays with zero counts keep the cupsFreeOptions calls below valid when CUPS finds
    // nothing to fill in.
    cups_option_t *conflicts = nullptr, *resolved = nullptr;
    int conflictCount = 0, resolvedCount = 0;
    // Answers 1 for a conflict, 0 for none and -1 for an error; only 1 fills the list of names.
    const int found = cupsCopyDestConflicts(http_, dest_, info_.get(), count, options,
                                            Name.toUtf8().constData(), Value.toUtf8().constData(),
                                            &conflictCount, &conflicts, &resolvedCount, &resolved);
    QStringList names;
    if (found == 1)
      for (int i = 0; i < conflictCount; ++i)
        names << QStringLiteral("%1=%2").arg(QString::fromUtf8(conflicts[i].name), QString::fromUtf8(conflicts[i].value));
    cupsFreeOptions(conflictCount, conflicts);
    cupsFreeOptions(resolvedCount, resolved);
    cupsFreeOptions(count, options);
    return names;
  }

  // A value as CUPS options carry it: keywords and names as they are, numbers and enums as
  // numbers, resolutions as "600dpi" or "600x300dpi".
  static QString ValueText(ipp_attribute_t* Attribute, int Index) {
    switch (ippGetValueTag(Attribute)) {
      case IPP_TAG_INTEGER:
      case IPP_TAG_ENUM:
        return QString::number(ippGetInteger(Attribute, Index));
      case IPP_TAG_RESOLUTION: {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = ippGetResolution(Attribute, Index, &y, &units);
        const QString unit = units == IPP_RES_PER_INCH ? QStringLiteral("dpi") : QStringLiteral("dpcm");
        return x == y ? QStringLiteral("%1%2").arg(x).arg(unit) : QStringLiteral("%1x%2%3").arg(x).arg(y).arg(unit);
      }
      case IPP_TAG_KEYWORD:
      case IPP_TAG_NAME:
      case IPP_TAG_TEXT:
        return QString::fromUtf8(ippGetString(Attribute, Index, nullptr));
      // Ranges, collections and other kinds have no text here. CupsOptions leaves out values that
      // come back empty.
      default:
        return {};
    }
  }

 private:
  struct TFreeInfo {
    void operator()(cups_dinfo_t* Info) const { cupsFreeDestInfo(Info); }
  };
  // The order of these members matters: dest_ is looked up in dests_, so dests_ has to be
  // initialised first, and info_, declared last, is freed before the destinations. The connection
  // is borrowed from the server object and is not closed here.
  http_t* http_;
  const TPrintDestinations dests_;
  cups_dest_t* const dest_;
  std::unique_ptr<cups_dinfo_t, TFreeInfo> info_;
};

// The names of the settings the queue shows, the standard ones first.
QStringList CupsOptionNames(const TCupsDestination& Destination) {
  QStringList names;
  for (const char* name : StandardOptions) names << QString::fromLatin1(name);
  // A queue without this attribute shows the standard settings alone.
  if (ipp_attribute_t* creation = Destination.Supported("job-creation-attributes"))
    for (int i = 0; i < ippGetCount(creation); ++i) {
      const QString name = QString::fromUtf8(ippGetString(creation, i, nullptr));
      const bool elsewhere = std::any_of(std::begin(SetElsewhere), std::end(SetElsewhere),
                                         [&](const char* other) { return name == QLatin1String(other); });
      // A standard setting that the queue lists too, such as sides, keeps its place at the front
      // and is not repeated.
      if (!elsewhere && !names.contains(name)) names << name;
    }
  return names;
}

TPrinterOptions CupsOptions(const TCupsDestination& destination, const TDeviceMode& Mode) {
  TPrinterOptions options;
  for (const QString& name : CupsOptionNames(destination)) {
    const QByteArray key = name.toUtf8();
    ipp_attribute_t* supported = destination.Supported(key.constData());
    // The standard names are added without asking the queue, so those it does not support drop out
    // here.
    if (!supported) continue;
    TPrinterOption option{name, destination.OptionCaption(key.constData()), {}, {}, {}};
    for (int i = 0; i < ippGetCount(supported); ++i) {
      const QString value = TCupsDestination::ValueText(supported, i);
      // Skips before either list grows: Values and Captions must stay the same length, as a
      // caption is found by its value's index.
      if (value.isEmpty() || option.Values.contains(value)) continue;
      option.Values << value;
      option.Captions << destination.ValueCaption(key.constData(), supported, i);
    }
    if (option.Values.size() < 2) continue;  // nothing to choose
    // The mode's own choice comes first, then the queue's default.
    const auto chosen = Mode.DriverOptions.find(name);
    option.Value = chosen != Mode.DriverOptions.end() ? chosen->second : destination.Default(key.constData());
    // A mode may carry a choice this queue lacks, perhaps made for another one. It then falls to
    // the first value: with 3, 4 and 5 on offer, a stored 7 becomes 3. At least two values are
    // left here, so front() is valid.
    if (!option.Values.contains(option.Value)) option.Value = option.Values.front();
    options.push_back(option);
  }
  return options;
}

// Checks the choices against each other before it touches Mode, its own copy, so a conflict leaves
// the caller's mode as it was.
TDeviceMode WithCupsOptions(const TCupsDestination& destination, const TPrinterInfo& Printer,
                            const TPrinterOptions& Options, TDeviceMode Mode) {
  std::map<QString, QString> chosen;
  for (const TPrinterOption& option : Options) chosen[option.Name] = option.Value;
  // The job's paper counts too: a paper source may not take it.
  std::map<QString, QString> job = chosen;
  // The paper goes into job but not into chosen: it takes part in the conflict checks, yet is not
  // stored among the driver's options. JobOptions adds it from the mode when the document is sent.
  if (const QString media = MediaName(Mode); !media.isEmpty()) job[QString::fromLatin1(CUPS_MEDIA)] = media;
  for (const auto& [name, value] : chosen) {
    // The option under test is passed separately as the new setting, so it is taken out of the
    // ones it is compared with.
    auto others = job;
    others.erase(name);
    const QStringList conflicts = destination.Conflicts(others, name, value);
    if (!conflicts.isEmpty())
      throw EPrinter(QStringLiteral("The printer %1 cannot print %2=%3 with %4")
                         .arg(Printer.Name, name, value, conflicts.join(QStringLiteral(", "))));
  }
  // Replaces the whole map, so earlier choices that Options does not name are dropped.
  Mode.DriverOptions = chosen;
  // Keeps dmColor in step with the queue's colour mode, since BeginDoc decides from dmColor
  // whether the canvas draws in grey. Every mode but monochrome counts as colour; without this
  // option dmColor stays as it was.
  const auto color = chosen.find(QString::fromLatin1(CUPS_PRINT_COLOR_MODE));
  if (color != chosen.end()) {
    Mode.dmColor = color->second == QLatin1String(CUPS_PRINT_COLOR_MODE_MONOCHROME) ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    Mode.dmFields |= DM_COLOR;
  }
  return Mode;
}

}  // namespace

TPrinterOptions PrinterOptions(const TPrinterInfo& Printer, const TDeviceMode& Mode) {
  if (Printer.Kind == pkPdf) return PdfOptions(Printer, Mode);
  // The errand holds copies of its arguments, not references. The temporary destination lives
  // until CupsOptions has copied all it needs out of it.
  return AskPrintServer<TPrinterOptions>(CannotAsk(Printer.Name), [Printer, Mode](TPrintServerConnection& Server) {
    return CupsOptions(TCupsDestination(Server, Printer.Name), Mode);
  });
}

TDeviceMode WithPrinterOptions(const TPrinterInfo& Printer, const TPrinterOptions& Options,
                               const TDeviceMode& Mode) {
  // Checked for both kinds of printer before a server is asked or a mode changed. The test is
  // against the Values passed in, so "450" for a resolution offered as 150, 300, 600 and 1200 is
  // refused.
  for (const TPrinterOption& option : Options)
    if (!option.Values.contains(option.Value))
      throw EPrinter(QStringLiteral("The printer %1 offers no %2 \"%3\"").arg(Printer.Name, option.Caption, option.Value));
  if (Printer.Kind != pkPdf)
    return AskPrintServer<TDeviceMode>(CannotAsk(Printer.Name), [Printer, Options, Mode](TPrintServerConnection& Server) {
      return WithCupsOptions(TCupsDestination(Server, Printer.Name), Printer, Options, Mode);
    });
  TDeviceMode result = Mode;
  for (const TPrinterOption& option : Options) ApplyPdfOption(option, result);
  return result;
}

}  // namespace qel
