#include "platform/printing/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <array>
#include <cstdlib>
#include <cmath>

#include "platform/controls/CommonDialogs.h"
#include "platform/core/Files.h"
#include "platform/printing/PrintDialogs.h"
#include "platform/printing/PrintServer.h"
#include "platform/printing/PrinterCanvas.h"
#include "platform/windows/Clock.h"

namespace qel {

namespace {

struct PaperEntry {
  std::int16_t Code;
  QPageSize::PageSizeId Id;
  const char* Name;
};

// The paper codes documents store, and the page sizes they stand for.
constexpr std::array<PaperEntry, 6> Papers{{
    {DMPAPER_LETTER, QPageSize::Letter, "Letter"},
    {DMPAPER_LEGAL, QPageSize::Legal, "Legal"},
    {DMPAPER_A3, QPageSize::A3, "A3"},
    {DMPAPER_A4, QPageSize::A4, "A4"},
    {DMPAPER_A5, QPageSize::A5, "A5"},
    {DMPAPER_B5, QPageSize::JisB5, "B5 (JIS)"},
}};

constexpr std::array<const char*, 15> Bins{
    "Upper",  "Lower",   "Middle",   "Manual",        "Envelope",
    "Envelope manual", "Auto", "Tractor", "Small format", "Large format",
    "Large capacity", "Bin 12", "Bin 13", "Cassette", "Form source"};

const PaperEntry* FindPaper(int Code) {
  for (const PaperEntry& entry : Papers)
    if (entry.Code == Code) return &entry;
  return nullptr;
}

// The sheet as the device mode describes it, in millimetres, turned for landscape.
QSizeF SheetSize(const TDeviceMode& Mode) {
  double width = 210, height = 297;
  if (!PaperCodeSize(Mode.dmPaperSize, width, height) && Mode.dmPaperWidth > 0 &&
      Mode.dmPaperLength > 0) {
    width = Mode.dmPaperWidth / 10.0;
    height = Mode.dmPaperLength / 10.0;
  }
  if (Mode.dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, height);
  return {width, height};
}

TSize SheetPixels(const TDeviceMode& Mode, int Dpi) {
  const QSizeF mm = SheetSize(Mode);
  return {static_cast<int>(std::lround(mm.width() / 25.4 * Dpi)),
          static_cast<int>(std::lround(mm.height() / 25.4 * Dpi))};
}

QPageLayout SheetLayout(const TDeviceMode& Mode) {
  const QPageSize size(SheetSize(Mode), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// "report.pdf" -> "report-2.pdf" for the second document under one name.
QString NumberedFileName(const QString& FileName, int Number) {
  if (Number <= 1) return FileName;
  const QFileInfo info(FileName);
  const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
  return info.dir().filePath(info.completeBaseName() + QStringLiteral("-%1").arg(Number) + suffix);
}

// A print queue's document, in the job's own folder; the folders of jobs whose process was killed
// are swept by the next job of any process.
const QString SpoolName = QStringLiteral("document.pdf");
const QString SpoolFolderPrefix = QStringLiteral("QelLib-print-");

// What a job tells its print queue besides the document: the paper and the driver's own
// settings.
std::map<QString, QString> JobOptions(const TDeviceMode& Mode) {
  std::map<QString, QString> options = Mode.DriverOptions;
  if (const QString media = MediaName(Mode); !media.isEmpty()) options.emplace(QStringLiteral("media"), media);
  return options;
}

std::vector<TPrinterInfo> SystemPrinters() {
  std::vector<TPrinterInfo> list;
  if (!IsTestMode()) {
    for (const QString& queue : PrintQueues()) {
      TPrinterInfo entry;
      entry.Name = queue;
      entry.Kind = pkSystem;
      entry.Dpi = 300;
      list.push_back(entry);
    }
  }
  list.push_back(PdfPrinterInfo(QStringLiteral("QelLib PDF")));
  return list;
}

}  // namespace

bool PaperCodeSize(int Code, double& WidthMm, double& HeightMm) {
  const PaperEntry* entry = FindPaper(Code);
  if (!entry) return false;
  const QSizeF size = QPageSize(entry->Id).size(QPageSize::Millimeter);
  WidthMm = size.width();
  HeightMm = size.height();
  return true;
}

QString PaperCodeName(int Code) {
  const PaperEntry* entry = FindPaper(Code);
  return entry ? QString::fromLatin1(entry->Name) : QString();
}

QString PaperBinName(int Bin) {
  return Bin >= DMBIN_FIRST && Bin <= DMBIN_LAST ? QString::fromLatin1(Bins[Bin - 1]) : QString();
}

int PrintResolution(const TPrinterInfo& Info, const TDeviceMode& Mode) {
  return Mode.dmPrintQuality > 0 ? Mode.dmPrintQuality : Info.Dpi;
}

TPrinterInfo PdfPrinterInfo(const QString& Name, int Dpi) {
  TPrinterInfo info;
  info.Name = Name;
  info.Kind = pkPdf;
  info.Dpi = Dpi;
  return info;
}

// The open document: the PDF it draws on and the painter of its current page. A PDF printer's
// document goes into a replacement of its target file, which becomes the target only when the
// document ends whole; a print queue's goes into a file of its own folder, which goes to the
// queue when the document ends whole.
struct TPrinter::Job {
  std::unique_ptr<TTempFolder> spool;        // a print queue's
  std::unique_ptr<TFileReplacement> output;  // outlives the writer that writes into it
  std::unique_ptr<QPdfWriter> pdf;
  QPainter painter;
  QString target;  // the PDF file a PDF printer's document becomes at EndDoc
  QString queue;   // the print queue the document goes to at EndDoc
  QPagedPaintDevice* Device() const { return pdf.get(); }
  // Hands the pages written so far to the file; raises EPrinter when a write failed.
  void CheckOutput() const;
  // Puts the whole document where it goes; raises EPrinter when it cannot.
  void Deliver(const QString& Title, const TDeviceMode& Mode) const;
};

void TPrinter::Job::CheckOutput() const {
  if (!output) return;
  try {
    output->Flush();
  } catch (const EStreamError& error) {
    throw EPrinter(error.Message());
  }
}

void TPrinter::Job::Deliver(const QString& Title, const TDeviceMode& Mode) const {
  try {
    output->Commit();
  } catch (const EStreamError& error) {
    throw EPrinter(error.Message());
  }
  if (spool) SendToPrintQueue(queue, spool->FilePath(SpoolName), Title, JobOptions(Mode));
}

namespace {

// Qt's PDF writer compresses each page through two fresh buffers of ten megabytes. Left to
// itself, the allocator maps them from the system and gives them back at every page, so that
// each page pays for mapping them and for faulting in every part it writes anew. A block
// larger than both, taken and freed once, raises the allocator's own thresholds (its dynamic
// mapping and trimming limits) so that the two buffers come from the heap and stay there from
// one page to the next. An application that fixed those limits itself keeps them.
void KeepPageBuffersAllocated() {
  static const bool done = [] {
    // Held through a volatile pointer: the compiler may not drop the pair as unused.
    void* volatile block = std::malloc(std::size_t{24} << 20);
    std::free(block);
    return true;
  }();
  (void)done;
}

}  // namespace

void TPrinter::SetPageOf(const TPrinterInfo* Info) {
  const int dpi = Info ? PrintResolution(*Info, applied_) : 96;
  canvas_->SetPage(Info ? SheetPixels(applied_, dpi) : TSize{0, 0}, dpi);
}

TPrinter::TPrinter() : canvas_(std::make_unique<TPrinterCanvas>()) {
  list_ = SystemPrinters();
  LoadDefaults();
  InstallPrintDialogs();
}

TPrinter::~TPrinter() {
  if (job_) job_->painter.end();
}

const TPrinterInfo* TPrinter::Current() const {
  if (index_ < 0 || index_ >= static_cast<int>(list_.size())) return nullptr;
  return &list_[index_];
}

QStringList TPrinter::Printers() const {
  QStringList names;
  for (const TPrinterInfo& info : list_) names << info.Name;
  return names;
}

void TPrinter::LoadDefaults() {
  const TPrinterInfo* info = Current();
  mode_ = info ? info->Defaults : TDeviceMode();
  applied_ = mode_;
  SetPageOf(info);
}

void TPrinter::SetPrinterList(std::vector<TPrinterInfo> List) {
  if (printing_) Abort();
  list_ = std::move(List);
  index_ = list_.empty() ? -1 : 0;
  fileCount_ = 0;
  log_.clear();
  LoadDefaults();
}

void TPrinter::SetPrinterIndex(int Value) {
  if (printing_) throw EPrinter(QStringLiteral("Printing in progress"));
  if (Value == -1) Value = list_.empty() ? -1 : 0;
  if (Value < -1 || Value >= static_cast<int>(list_.size()))
    throw EPrinter(QStringLiteral("Printer index out of range"));
  if (Value == index_) return;
  index_ = Value;
  LoadDefaults();
}

void TPrinter::GetPrinter(QString& Device, QString& Driver, QString& Port, TDeviceMode*& DeviceMode) {
  const TPrinterInfo* info = Current();
  Device = info ? info->Name : QString();
  Driver = info && info->Kind == pkPdf ? QStringLiteral("PDF") : QString();
  Port = info && info->Kind == pkPdf ? QStringLiteral("FILE:") : QString();
  DeviceMode = info ? &mode_ : nullptr;
}

void TPrinter::SetPrinter(const QString& Device, const QString&, const QString&,
                          const TDeviceMode* Mode) {
  const int found = static_cast<int>(Printers().indexOf(Device));
  if (found >= 0 && found != index_) SetPrinterIndex(found);
  if (!Current()) return;
  if (Mode) {
    mode_ = *Mode;
    ResetDC();
  } else {
    LoadDefaults();
  }
}

TDeviceMode* TPrinter::DeviceMode() { return Current() ? &mode_ : nullptr; }

void TPrinter::ResetDC() {
  const TPrinterInfo* info = Current();
  if (!info) return;
  applied_ = mode_;
  if (job_ && job_->Device()) job_->Device()->setPageLayout(SheetLayout(applied_));
  // The page being drawn keeps its size; a fresh document or page takes the new one.
  if (!printing_) SetPageOf(info);
}

TPrinterOrientation TPrinter::Orientation() const {
  return mode_.dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
  if (!Current()) return;
  mode_.dmOrientation = Value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  mode_.dmFields |= DM_ORIENTATION;
  ResetDC();
}

void TPrinter::SetOutputFileName(const QString& Value) {
  if (Value != outputFileName_) fileCount_ = 0;
  outputFileName_ = Value;
}

QString TPrinter::NextFileName() {
  if (outputFileName_.isEmpty()) {
    TDialogRequest request;
    request.Kind = cdkSave;
    request.Title = title_;
    request.Filter = QStringLiteral("PDF (*.pdf)|*.pdf");
    request.DefaultExt = QStringLiteral("pdf");
    const TDialogAnswer answer = CommonDialogService().Execute(request);
    return answer.Ok ? answer.Buffer : QString();
  }
  return NumberedFileName(outputFileName_, ++fileCount_);
}

void TPrinter::Log(TPrintJobEvent Event) {
  log_.push_back({Event, title_, pageNumber_, job_ ? job_->target : QString()});
}

void TPrinter::BeginDoc() {
  const TPrinterInfo* info = Current();
  if (!info) throw EPrinter(QStringLiteral("There is no default printer currently selected"));
  if (printing_) throw EPrinter(QStringLiteral("Printing in progress"));
  applied_ = mode_;
  SetPageOf(info);
  const int dpi = PrintResolution(*info, applied_);
  auto job = std::make_unique<Job>();
  QString file, title = documentTitle_;
  try {
    if (info->Kind == pkPdf) {
      file = job->target = NextFileName();
      if (title.isEmpty()) title = QFileInfo(file).fileName();
    } else {
      job->spool = std::make_unique<TTempFolder>(SpoolFolderPrefix);
      file = job->spool->FilePath(SpoolName);
      job->queue = info->Name;
      if (title.isEmpty()) title = title_;
    }
    if (!file.isEmpty()) job->output = std::make_unique<TFileReplacement>(file);
  } catch (const EStreamError& error) {
    throw EPrinter(QStringLiteral("Cannot start printing on %1. %2").arg(info->Name, error.Message()));
  }
  if (!file.isEmpty()) {
    job->pdf = std::make_unique<QPdfWriter>(job->output->Device());
    job->pdf->setResolution(dpi);
    job->pdf->setTitle(title);
    job->pdf->setCreator(QStringLiteral("QelLib"));
  }
  if (QPagedPaintDevice* device = job->Device()) {
    KeepPageBuffersAllocated();
    device->setPageLayout(SheetLayout(applied_));
    if (!job->painter.begin(device))
      throw EPrinter(QStringLiteral("Cannot start printing on %1").arg(info->Name));
  }
  job_ = std::move(job);
  printing_ = true;
  // A document nobody named a file for prints nowhere and is dropped at its end.
  aborted_ = !job_->Device();
  pageNumber_ = 1;
  lastFileName_.clear();
  canvas_->SetPainter(job_->Device() ? &job_->painter : nullptr);
  canvas_->SetMonochrome(applied_.dmColor == DMCOLOR_MONOCHROME);
  Log(pjBeginDoc);
}

void TPrinter::NewPage() {
  if (!printing_) throw EPrinter(QStringLiteral("Printer is not currently printing"));
  SetPageOf(Current());
  if (QPagedPaintDevice* device = job_->Device()) {
    canvas_->FlushLines();
    device->newPage();
    // A new page starts with the painter's defaults, as a fresh device context does.
    job_->painter.resetTransform();
    job_->painter.setClipping(false);
    // A page the file cannot take ends the document: it is dropped, and the printer is free.
    try {
      job_->CheckOutput();
    } catch (const EPrinter&) {
      Abort();
      throw;
    }
  }
  canvas_->SetPainter(job_->Device() ? &job_->painter : nullptr);
  ++pageNumber_;
  Log(pjNewPage);
}

void TPrinter::EndJob() {
  canvas_->SetPainter(nullptr);
  if (job_->painter.isActive()) job_->painter.end();
  printing_ = false;
}

void TPrinter::EndDoc() {
  if (!printing_) throw EPrinter(QStringLiteral("Printer is not currently printing"));
  EndJob();
  if (aborted_) {
    DropJob(pjAbort);
    return;
  }
  if (job_->output) {
    try {
      job_->Deliver(title_, applied_);
    } catch (const EPrinter&) {
      aborted_ = true;
      DropJob(pjAbort);
      throw;
    }
    lastFileName_ = job_->target;
  }
  Log(pjEndDoc);
  job_.reset();
}

void TPrinter::DropJob(TPrintJobEvent Event) {
  Log(Event);
  job_.reset();
}

void TPrinter::Abort() {
  if (!printing_) return;
  EndJob();
  aborted_ = true;
  DropJob(pjAbort);
}

TCanvas* TPrinter::Canvas() { return canvas_.get(); }

int TPrinter::PageWidth() const { return canvas_->DeviceCaps(HORZRES); }
int TPrinter::PageHeight() const { return canvas_->DeviceCaps(VERTRES); }

int TPrinter::DeviceCaps(int Index) const { return Current() ? canvas_->DeviceCaps(Index) : 0; }

int TPrinter::DeviceCapabilities(const QString& Device, int Capability,
                                 std::vector<std::int16_t>* Output) const {
  const int found = static_cast<int>(Printers().indexOf(Device));
  if (found < 0 || Capability != DC_PAPERS) return -1;
  const std::vector<std::int16_t>& papers = list_[found].Papers;
  if (Output) *Output = papers;
  return static_cast<int>(papers.size());
}

int TPrinter::DeviceCapabilities(const QString& Device, int Capability, QStringList* Output) const {
  const int found = static_cast<int>(Printers().indexOf(Device));
  if (found < 0 || Capability != DC_PAPERNAMES) return -1;
  const std::vector<std::int16_t>& papers = list_[found].Papers;
  if (Output) {
    Output->clear();
    for (std::int16_t code : papers) Output->append(PaperCodeName(code).left(PaperNameLength));
  }
  return static_cast<int>(papers.size());
}

TPrinter* Printer() {
  static TPrinter printer;
  return &printer;
}

bool HasPrinter() { return !Printer()->Printers().isEmpty(); }

}  // namespace qel
