#pragma once
// The printer: a list of installed printers, the current one with its device-mode record, and
// the print job (BeginDoc, NewPage, EndDoc, Abort) drawn on a canvas in printer pixels.
//
// Two kinds of printer sit in the list: PDF printers, which write each document into a PDF file
// (vector drawing, text kept as text), and the system's print queues, which get the same PDF as
// a job of their CUPS server (platform/printing/PrintServer.h). Applications get the
// system's queues followed by one PDF printer, "QelLib PDF"; tests set the list themselves
// (SetPrinterList), an empty list standing for a machine without any printer.
//
// Paper and orientation live in the device mode as Windows codes (paper 9 is A4, 256 a custom
// size in tenths of a millimetre); they take effect on the device context at ResetDC and at
// the start of each document.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/drawing/Canvas.h"

namespace qel {

QEL_DECLARE_EXCEPTION(EPrinter, EQelError)

enum TPrinterOrientation : std::uint8_t { poPortrait, poLandscape };

// Device-mode field bits.
constexpr std::uint32_t DM_ORIENTATION = 0x00000001, DM_PAPERSIZE = 0x00000002,
                        DM_PAPERLENGTH = 0x00000004, DM_PAPERWIDTH = 0x00000008,
                        DM_DEFAULTSOURCE = 0x00000200, DM_PRINTQUALITY = 0x00000400,
                        DM_COLOR = 0x00000800;
constexpr std::int16_t DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
constexpr std::int16_t DMPAPER_LETTER = 1, DMPAPER_LEGAL = 5, DMPAPER_A3 = 8, DMPAPER_A4 = 9,
                       DMPAPER_A5 = 11, DMPAPER_B5 = 13, DMPAPER_USER = 256;
constexpr std::int16_t DMCOLOR_MONOCHROME = 1, DMCOLOR_COLOR = 2;
// The paper sources a device mode names (1 upper tray ... 15 the form source).
constexpr std::int16_t DMBIN_FIRST = 1, DMBIN_LAST = 15;

// The printer settings a document is printed with.
struct TDeviceMode {
  std::uint32_t dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  std::int16_t dmOrientation = DMORIENT_PORTRAIT;
  std::int16_t dmPaperSize = DMPAPER_A4;
  std::int16_t dmPaperLength = 2970;  // tenths of a millimetre
  std::int16_t dmPaperWidth = 2100;
  std::int16_t dmDefaultSource = 0;
  std::int16_t dmPrintQuality = 0;  // dots per inch; 0 the printer's own resolution
  std::int16_t dmColor = DMCOLOR_COLOR;
  // The settings of a print queue's driver that go with the job, by the queue's option names
  // (its CUPS options).
  std::map<QString, QString> DriverOptions;
};

// Device capabilities of a printer's device context, beside HORZRES and its friends.
constexpr int PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112,
              PHYSICALOFFSETY = 113;
// DeviceCapabilities questions.
constexpr int DC_PAPERS = 2, DC_PAPERNAMES = 16;
// Paper names are cut to this many characters.
constexpr int PaperNameLength = 64;

// The paper sizes in millimetres (portrait) that a paper code stands for; false for a code
// without a known size (the custom code among them).
bool PaperCodeSize(int Code, double& WidthMm, double& HeightMm);
// The paper's name ("A4", "Letter"...); empty for an unknown code.
QString PaperCodeName(int Code);
// The name of a paper source 1..15; empty for any other.
QString PaperBinName(int Bin);

enum TPrinterKind : std::uint8_t { pkPdf, pkSystem };

// One entry of the printer list.
struct TPrinterInfo {
  QString Name;
  TPrinterKind Kind = pkPdf;
  int Dpi = 600;
  // The paper codes the printer offers, in order.
  std::vector<std::int16_t> Papers{DMPAPER_LETTER, DMPAPER_LEGAL, DMPAPER_A3,
                                   DMPAPER_A4,     DMPAPER_A5,    DMPAPER_B5};
  // What the driver starts with.
  TDeviceMode Defaults;
};

// The resolution a document is printed at: the device mode's, else the printer's.
int PrintResolution(const TPrinterInfo& Info, const TDeviceMode& Mode);

// A PDF printer for the list, as tests and applications name it.
TPrinterInfo PdfPrinterInfo(const QString& Name, int Dpi = 600);

// What a job did, in order, for tests to read.
enum TPrintJobEvent : std::uint8_t { pjBeginDoc, pjNewPage, pjEndDoc, pjAbort };
struct TPrintJobRecord {
  TPrintJobEvent Event;
  QString Title;
  int PageNumber = 0;  // the page being drawn after the event
  QString FileName;    // where a PDF printer writes (empty for a system queue)
};

class TPrinterCanvas;

class TPrinter {
 public:
  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The installed printers' names, in list order.
  QStringList Printers() const;
  // The current printer; -1 selects the default (the first). Refused while printing.
  int PrinterIndex() const { return index_; }
  void SetPrinterIndex(int Value);
  // The current printer's names and device mode; DeviceMode is null without a printer.
  void GetPrinter(QString& Device, QString& Driver, QString& Port, TDeviceMode*& DeviceMode);
  // Selects the printer named Device; a null Mode loads the driver's defaults, else a copy of
  // Mode becomes the device mode.
  void SetPrinter(const QString& Device, const QString& Driver, const QString& Port,
                  const TDeviceMode* Mode);
  // The device mode of the current printer (null without a printer); changes take effect at
  // ResetDC or at the next BeginDoc.
  TDeviceMode* DeviceMode();
  // Applies the device mode to the device context: page size and orientation. While a
  // document is open it applies from the next page.
  void ResetDC();

  TPrinterOrientation Orientation() const;
  void SetOrientation(TPrinterOrientation Value);

  // The job's title, as the print queue shows it; setting it names the document too.
  const QString& Title() const { return title_; }
  void SetTitle(const QString& Value) { title_ = documentTitle_ = Value; }
  // The title a PDF file carries; empty gives it the file's name (for a job whose title
  // names nothing, such as a generated one).
  const QString& DocumentTitle() const { return documentTitle_; }
  void SetDocumentTitle(const QString& Value) { documentTitle_ = Value; }
  // Where a PDF printer writes; later documents under one name get "-2", "-3"... before the
  // extension. Empty: the save dialog asks at BeginDoc (cancel aborts the document).
  const QString& OutputFileName() const { return outputFileName_; }
  void SetOutputFileName(const QString& Value);
  // The file the last document of a PDF printer went to (empty after an abort).
  const QString& LastFileName() const { return lastFileName_; }

  // The job. BeginDoc raises EPrinter without a printer or while printing, and for a PDF file
  // that cannot be created (naming the file and the reason); NewPage and EndDoc raise EPrinter
  // when no document is open. A PDF is written beside its file and replaces it only at EndDoc:
  // a write that fails (a full disk) raises EPrinter from the NewPage or EndDoc that finds it,
  // the document is dropped and an existing file stays as it was. A print queue's document goes
  // to the queue at EndDoc, which raises EPrinter, dropping it, when the server refuses the job
  // or does not answer within seconds. Abort drops the document: a PDF printer leaves no file
  // and an existing one untouched, a print queue gets nothing.
  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  bool Printing() const { return printing_; }
  bool Aborted() const { return aborted_; }
  int PageNumber() const { return pageNumber_; }
  // The page's canvas, in printer pixels (valid while printing; outside a document it
  // measures only).
  TCanvas* Canvas();
  int PageWidth() const;   // HORZRES
  int PageHeight() const;  // VERTRES
  // The device context's capabilities (LOGPIXELS, HORZRES, PHYSICAL*...).
  int DeviceCaps(int Index) const;

  // Papers of the named printer: the codes (DC_PAPERS) or names (DC_PAPERNAMES); without
  // Output the count only; -1 for an unknown printer or question.
  int DeviceCapabilities(const QString& Device, int Capability,
                         std::vector<std::int16_t>* Output) const;
  int DeviceCapabilities(const QString& Device, int Capability, QStringList* Output) const;

  // Every job event since the list was set.
  const std::vector<TPrintJobRecord>& JobLog() const { return log_; }
  void ClearJobLog() { log_.clear(); }

  // Replaces the printer list; an open document is aborted first. The default printer
  // (index 0) becomes current with its defaults.
  void SetPrinterList(std::vector<TPrinterInfo> List);
  const std::vector<TPrinterInfo>& PrinterList() const { return list_; }

 private:
  struct Job;
  const TPrinterInfo* Current() const;
  void LoadDefaults();
  // Gives the canvas the page of the applied device mode at its resolution.
  void SetPageOf(const TPrinterInfo* Info);
  QString NextFileName();
  void Log(TPrintJobEvent Event);
  void EndJob();
  // Forgets the open document and its unfinished file, logging Event.
  void DropJob(TPrintJobEvent Event);

  std::vector<TPrinterInfo> list_;
  int index_ = -1;
  TDeviceMode mode_;
  TDeviceMode applied_;
  QString title_;
  QString documentTitle_;
  QString outputFileName_;
  QString lastFileName_;
  int fileCount_ = 0;
  bool printing_ = false;
  bool aborted_ = false;
  int pageNumber_ = 0;
  std::unique_ptr<Job> job_;
  std::unique_ptr<TPrinterCanvas> canvas_;
  std::vector<TPrintJobRecord> log_;
};

// The one printer object. On first use its list holds the system's print queues and the PDF
// printer "QelLib PDF" (in test mode the PDF printer only).
TPrinter* Printer();
// Whether the printer object lists any printer.
bool HasPrinter();

}  // namespace qel
