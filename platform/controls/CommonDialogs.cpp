/*
 * Answers requests for modal dialogs and tracks modeless find dialogs, all through one shared
 * service. Execute gets its answer from Ask, which takes a scripted answer first, then a
 * replaceable presenter, then Qt's own dialogs, and gives a cancelled answer when none of these
 * can be used. A find dialog is an entry of id and handler in the service; its window keeps the id
 * and looks the handler up again for every action, so an id whose entry is gone does nothing.
 */
#include "platform/controls/CommonDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/drawing/QtBridge.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Forms.h"

namespace qel {

namespace {

constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x200;
constexpr std::uint32_t FR_DOWN = 0x1, FR_FINDNEXT = 0x8, FR_DIALOGTERM = 0x40;

// The cast gives null both without an application object and with a plain QCoreApplication, under
// which Qt cannot build widgets.
bool CanShowWidgets() { return !IsTestMode() && qobject_cast<QApplication*>(QCoreApplication::instance()); }

// "Text|*.txt|All|*.*" in Qt's form "Text (*.txt);;All (*.*)".
QString QtFilter(const QString& Filter) {
  const QStringList parts = Filter.split(QLatin1Char('|'));
  QStringList entries;
  // Steps by pairs, so a last description without a pattern is dropped. Qt separates patterns by
  // spaces: "*.bmp;*.ico" becomes "*.bmp *.ico".
  for (int i = 0; i + 1 < parts.size(); i += 2)
    entries << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
  return entries.join(QStringLiteral(";;"));
}

TDialogAnswer AskFile(const TDialogRequest& Request) {
  TDialogAnswer answer;
  const QString filter = QtFilter(Request.Filter);
  const QStringList filters = filter.split(QStringLiteral(";;"));
  // FilterIndex counts from 1, so 2 picks filters[1]; an index out of range leaves the first
  // choice to Qt.
  QString selected = Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size() ? filters[Request.FilterIndex - 1] : QString();
  // QDir::filePath returns an absolute name unchanged, so InitialDir matters here only for a
  // relative or empty FileName.
  const QString start = Request.FileName.isEmpty() ? Request.InitialDir : QDir(Request.InitialDir).filePath(Request.FileName);
  QStringList files;
  if (Request.Kind == cdkSave) {
    const QString file = QFileDialog::getSaveFileName(nullptr, Request.Title, start, filter, &selected);
    if (!file.isEmpty()) files << file;
  } else if (Request.Flags & OFN_ALLOWMULTISELECT) {
    files = QFileDialog::getOpenFileNames(nullptr, Request.Title, start, filter, &selected);
  } else {
    const QString file = QFileDialog::getOpenFileName(nullptr, Request.Title, start, filter, &selected);
    if (!file.isEmpty()) files << file;
  }
  if (files.isEmpty()) return answer;
  answer.Ok = true;
  // A filter found at position 1 answers 2. When selected matches no entry, indexOf gives -1, the
  // sum is 0, and max raises it to 1.
  answer.FilterIndex = std::max(1, int(filters.indexOf(selected)) + 1);
  if (files.size() == 1) {
    answer.Buffer = files.first();
  } else {
    // Picking /a/x.txt and /a/y.txt gives "/a", "x.txt", "y.txt" joined by NUL. The folder is
    // taken from the first file, so the others must lie in it too.
    QStringList buffer{QFileInfo(files.first()).absolutePath()};
    for (const QString& f : files) buffer << QFileInfo(f).fileName();
    answer.Buffer = buffer.join(QChar(0));
  }
  return answer;
}

TDialogAnswer AskColor(const TDialogRequest& Request) {
  TDialogAnswer answer;
  // Qt holds the custom colours for the whole application, so the request's sixteen are loaded
  // before the dialog opens and read back once it is confirmed.
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(Request.CustomColors[i]));
  const QColor colour = QColorDialog::getColor(ToQColor(Request.Color), nullptr, Request.Title);
  if (!colour.isValid()) return answer;
  answer.Ok = true;
  answer.Color = RGB(colour.red(), colour.green(), colour.blue());
  for (int i = 0; i < 16; ++i) {
    const QColor c = QColorDialog::customColor(i);
    answer.CustomColors[i] = RGB(c.red(), c.green(), c.blue());
  }
  return answer;
}

TDialogAnswer AskFont(const TDialogRequest& Request) {
  TDialogAnswer answer;
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, LogFontToQFont(Request.Font), nullptr, Request.Title);
  if (!ok) return answer;
  answer.Ok = true;
  // Starting from the request's font keeps the fields that are not set below.
  answer.Font = Request.Font;
  answer.Font.FaceName = font.family();
  answer.Font.Height = -font.pixelSize();
  // Qt gives -1 as the pixel size of a font set in points, so the height is worked out at 96 dots
  // per inch, with 36 added to round: 10 points give (960 + 36) / 72 = 13, stored as -13.
  if (font.pixelSize() <= 0) answer.Font.Height = -((font.pointSize() * 96 + 36) / 72);
  answer.Font.Weight = font.bold() ? FW_BOLD : FW_NORMAL;
  answer.Font.Italic = font.italic();
  answer.Font.Underline = font.underline();
  answer.Font.StrikeOut = font.strikeOut();
  return answer;
}

// A small modeless find window: the text, Find Next and Close.
void ShowFindWindow(int Id, const TDialogRequest& Request) {
  auto* dialog = new QDialog;
  // No pointer to the dialog is kept, so closing deletes it together with its child widgets.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Find"));
  auto* text = new QLineEdit(Request.FindText, dialog);
  auto* next = new QPushButton(QStringLiteral("Find Next"), dialog);
  auto* close = new QPushButton(QStringLiteral("Close"), dialog);
  auto* row = new QHBoxLayout(dialog);
  row->addWidget(text);
  row->addWidget(next);
  row->addWidget(close);
  const std::uint32_t down = Request.Flags & FR_DOWN;
  // The lambda copies the id, the flag and the widget pointers because it runs after this function
  // has returned. With dialog as context, Qt drops the connection when the dialog is destroyed.
  QObject::connect(next, &QPushButton::clicked, dialog, [=] {
    RunGuarded([&] { CommonDialogService().FindAction(Id, {FR_FINDNEXT | down, text->text(), QString()}); });
  });
  QObject::connect(dialog, &QDialog::finished, dialog, [=] {
    RunGuarded([&] {
      // CloseFind may have removed the entry while the window was still up; then no closing action
      // is sent.
      if (CommonDialogService().FindOpen(Id)) CommonDialogService().FindAction(Id, {FR_DIALOGTERM | down, text->text(), QString()});
    });
  });
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  if (Request.Position.X != -1 || Request.Position.Y != -1) dialog->move(Request.Position.X, Request.Position.Y);
  dialog->show();
}

}  // namespace

TDialogAnswer TCommonDialogService::Ask(const TDialogRequest& Request) {
  if (!script_.empty()) {
    // Each scripted answer is used once and goes before even a Presenter.
    TDialogAnswer answer = script_.front();
    script_.pop_front();
    return answer;
  }
  if (Presenter) return Presenter(Request);
  if (!CanShowWidgets()) return {};
  switch (Request.Kind) {
    case cdkPageSetup:
    case cdkPrint: return PrintPresenter ? PrintPresenter(Request) : TDialogAnswer{};
    case cdkColor: return AskColor(Request);
    case cdkFont: return AskFont(Request);
    default: return AskFile(Request);
  }
}

TDialogAnswer TCommonDialogService::Execute(const TDialogRequest& Request) {
  TDialogAnswer answer;
  for (;;) {
    answer = Ask(Request);
    // Every pass adds its own record, refused files included. With scripted answers, a refusal
    // uses up one answer and the next pass takes the next.
    log_.push_back({Request, answer});
    if (answer.Ok && answer.PressApply && Request.Apply) Request.Apply(answer.Font, answer.Color);
    // A file the owner refuses keeps the dialog open for another choice.
    if (answer.Ok && Request.FileOk && !Request.FileOk(answer.Buffer)) continue;
    return answer;
  }
}

int TCommonDialogService::OpenFind(const TDialogRequest& Request, TFindHandler OnAction) {
  // Ids start at 1, which leaves 0 free for "none", and Reset does not rewind the counter, so a
  // window left from before cannot reach a newer find.
  const int id = nextFind_++;
  // The entry is in place before anything is shown, so a presenter may call FindAction at once.
  finds_.push_back({id, std::move(OnAction)});
  TDialogAnswer opened;
  opened.Ok = true;
  log_.push_back({Request, opened});
  if (FindPresenter) FindPresenter(id, Request);
  else if (CanShowWidgets()) ShowFindWindow(id, Request);
  return id;
}

void TCommonDialogService::CloseFind(int Id) {
  std::erase_if(finds_, [Id](const FindEntry& e) { return e.Id == Id; });
}

bool TCommonDialogService::FindOpen(int Id) const {
  return std::any_of(finds_.begin(), finds_.end(), [Id](const FindEntry& e) { return e.Id == Id; });
}

void TCommonDialogService::BringToFront(int Id) {
  // Finds open last come first when tests ask for the latest.
  auto it = std::find_if(finds_.begin(), finds_.end(), [Id](const FindEntry& e) { return e.Id == Id; });
  if (it == finds_.end()) return;
  // The copy is taken before erase, which invalidates the iterator. At the back of the list the
  // entry becomes the one LastFind answers.
  FindEntry entry = *it;
  finds_.erase(it);
  finds_.push_back(entry);
}

void TCommonDialogService::FindAction(int Id, const TFindAction& Action) {
  auto it = std::find_if(finds_.begin(), finds_.end(), [Id](const FindEntry& e) { return e.Id == Id; });
  if (it == finds_.end()) return;
  const TFindHandler handler = it->Handler;  // the handler may close the dialog
  handler(Action);
}

int TCommonDialogService::LastFind() const { return finds_.empty() ? 0 : finds_.back().Id; }

void TCommonDialogService::ScriptAnswers(std::initializer_list<TDialogAnswer> answers) {
  script_.insert(script_.end(), answers.begin(), answers.end());
}

void TCommonDialogService::Reset() {
  script_.clear();
  log_.clear();
  finds_.clear();
  Presenter = nullptr;
  FindPresenter = nullptr;
}

TCommonDialogService& CommonDialogService() {
  static TCommonDialogService service;
  return service;
}

}  // namespace qel
