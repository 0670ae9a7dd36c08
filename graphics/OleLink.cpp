/*
 * Resolves, shows and opens the file a link names, and answers the link page of the
 * object-properties dialog for a holder of one linked object. An unresolved link travels as an
 * empty path, which OpenLinkedFile refuses. TNewOleUILinkInfo keeps no link state: it passes
 * requests to its site and turns failures into result codes, message boxes or calls of the
 * application's exception handler. It does not own the site, which must outlive it.
 */
#include "graphics/OleLink.h"

#include <QDir>
#include <QFileInfo>
#include <new>

#include "graphics/OleObject.h"
#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/DesktopIcons.h"
#include "platform/windows/Forms.h"

namespace qel {

const QString SLinkProperties = QStringLiteral("Link Properties");
const QString SInvalidLinkSource =
    QStringLiteral("Invalid link source: there is no such file, or it is not a plain file. The link stays as it was.");
const QString SCannotBreakLink =
    QStringLiteral("The link cannot be broken here: the object stays linked to its file.");

namespace {

const QString SBrokenLink = QStringLiteral("The link is broken: its file \"%1\" is missing");
const QString SUnresolvedLink = QStringLiteral(
    "The link's file \"%1\" is named relative to its document, whose folder is not known: it is not opened");
const QString SConfirmOpenLink = QStringLiteral(
    "Open the linked file \"%1\" (%2) in the desktop's application for it?\n\n"
    "The document names this file: open it only if you trust where the document came from.");
const QString SConfirmOpenLinkCaption = QStringLiteral("Open linked file");
// Equals the largest side DrawObjectIcon gives a glyph, so an icon of this size is not scaled
// where there is room.
constexpr int LinkIconSize = 32;

void LinkMessageBox(const QString& Text) { Application()->MessageBox(nullptr, Text, SLinkProperties, MB_ICONSTOP); }

}  // namespace

QString ResolveLinkedFile(const QString& Stored, const QString& DocumentFolder) {
  if (QDir::isAbsolutePath(Stored)) return QDir::cleanPath(Stored);
  if (DocumentFolder.isEmpty()) return {};
  // cleanPath works on the text alone: "../pics/a.png" in /home/docs becomes /home/pics/a.png,
  // whether or not that file exists.
  return QDir::cleanPath(QDir(DocumentFolder).absoluteFilePath(Stored));
}

std::unique_ptr<TPicture> LinkedPicture(const QString& Path) {
  constexpr qint64 MaxLinkedPicture = qint64{256} << 20;
  const QFileInfo file(Path);
  // Tested before loading, as opening a pipe could block. An empty path is no file either, so an
  // unresolved link gives nullptr here.
  if (!file.isFile() || file.size() > MaxLinkedPicture) return nullptr;
  auto picture = std::make_unique<TPicture>();
  try {
    picture->LoadFromFile(Path);
  } catch (const EQelError&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;  // a picture too large to decode here
  }
  // A load can succeed and still leave nothing to draw; a non-null result therefore has a graphic
  // that is not empty.
  if (!picture->Graphic() || picture->Graphic()->Empty()) return nullptr;
  return picture;
}

void DrawLinkIcon(TCanvas& Canvas, const TRect& Rect, const QString& Path) {
  const std::unique_ptr<TBitmap> icon = DesktopFileIcon(Path, LinkIconSize);
  // icon may be null: DrawObjectIcon then draws a page with a folded corner.
  DrawObjectIcon(Canvas, Rect, QFileInfo(Path).fileName(), icon.get());
}

std::unique_ptr<TBitmap> LinkIconPicture(const QString& Path) {
  const std::unique_ptr<TBitmap> icon = DesktopFileIcon(Path, LinkIconSize);
  return ObjectIconPicture(icon.get(), QFileInfo(Path).fileName());
}

bool AskToOpenLinkedFile(HWND Owner, const QString& FileName, const QString& FileType) {
  // The two-argument arg fills both places in one pass, so a file name that itself contains "%2"
  // is shown unchanged.
  return MessageBox(Owner, SConfirmOpenLink.arg(FileName, FileType), SConfirmOpenLinkCaption,
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void OpenLinkedFile(const QString& Stored, const QString& Path, const TConfirmLinkOpen& Confirm) {
  // Comes first because the missing-file message below would have no name to show for an empty
  // path.
  if (Path.isEmpty()) throw EOleError(SUnresolvedLink.arg(Stored));
  if (!QFileInfo::exists(Path)) throw EOleError(SBrokenLink.arg(Path));
  try {
    // One judged record serves both the question and the opening; judging Path again after the
    // answer could yield a different file.
    const TLinkService::TJudgedFile file = TLinkService::JudgeLinkedFile(Path);
    if (!Confirm(file.Name, file.Type)) return;
    LinkService().OpenLinkedFile(file);
  } catch (const ELinkError& e) {
    throw EOleError(e.Message());
  }
}

bool TNewOleUILinkInfo::Names(std::uintptr_t Link) const {
  // The handle is the site's address as a number, and it stops being valid once the site is no
  // longer linked.
  return Link == reinterpret_cast<std::uintptr_t>(site_) && site_->Linked();
}

// The exception ends here, so OpenLinkSource and UpdateLink return S_OK even when the action
// failed.
void TNewOleUILinkInfo::Guarded(const std::function<void()>& Action) {
  try {
    Action();
  } catch (...) {
    ApplicationHandleException(site_->LinkOwner());
  }
}

std::uintptr_t TNewOleUILinkInfo::GetNextLink(std::uintptr_t Link) {
  // Zero asks for the first link, and the site's own handle gets zero back, so a walk goes 0,
  // site, 0 and ends.
  return Link == 0 && site_->Linked() ? reinterpret_cast<std::uintptr_t>(site_) : 0;
}

HRESULT TNewOleUILinkInfo::SetLinkUpdateOptions(std::uintptr_t Link, std::uint32_t Options) {
  if (!Names(Link)) return E_FAIL;
  try {
    site_->SetLinkUpdateOptions(Options);
  } catch (const EQelError&) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT TNewOleUILinkInfo::GetLinkUpdateOptions(std::uintptr_t Link, std::uint32_t& Options) {
  if (!Names(Link)) return E_FAIL;
  Options = site_->LinkUpdateOptions();
  return S_OK;
}

HRESULT TNewOleUILinkInfo::SetLinkSource(std::uintptr_t Link, const QString& DisplayName, std::uint32_t LenFileName,
                                         std::uint32_t& Eaten, bool) {
  Eaten = 0;
  try {
    // Thrown inside the try so that a wrong handle and a source the site refuses end alike: one
    // message box, E_FAIL and Eaten left at 0.
    if (!Names(Link)) throw EOleError(SInvalidLinkSource);
    // Only the first LenFileName units name the file: "a.txt!x" with 5 gives "a.txt".
    site_->SetLinkSource(DisplayName.left(static_cast<qsizetype>(LenFileName)));
  } catch (const EQelError&) {
    LinkMessageBox(SInvalidLinkSource);
    return E_FAIL;
  }
  Eaten = LenFileName;
  return S_OK;
}

HRESULT TNewOleUILinkInfo::GetLinkSource(std::uintptr_t Link, QString& DisplayName, std::uint32_t& LenFileName,
                                         QString& FullLinkType, QString& ShortLinkType, bool& SourceAvailable) {
  if (!Names(Link)) return E_FAIL;
  DisplayName = site_->SourceDoc();
  LenFileName = static_cast<std::uint32_t>(DisplayName.size());
  FullLinkType = ShortLinkType = site_->Object().UserType();
  // DisplayName is the path as stored, but availability is tested on the resolved one; an
  // unresolved link gives an empty path and so false.
  SourceAvailable = QFileInfo(site_->LinkedFile()).isFile();
  return S_OK;
}

HRESULT TNewOleUILinkInfo::OpenLinkSource(std::uintptr_t Link) {
  if (!Names(Link)) return E_FAIL;
  Guarded([this] { site_->OpenLinkSource(); });
  return S_OK;
}

HRESULT TNewOleUILinkInfo::UpdateLink(std::uintptr_t Link, bool, bool) {
  if (!Names(Link)) return E_FAIL;
  Guarded([this] { site_->UpdateLink(); });
  return S_OK;
}

// The handle is not checked: the message appears for any value, and the site is left untouched.
HRESULT TNewOleUILinkInfo::CancelLink(std::uintptr_t) {
  LinkMessageBox(SCannotBreakLink);
  return E_NOTIMPL;
}

HRESULT TNewOleUILinkInfo::GetLastUpdate(std::uintptr_t, std::int64_t&) { return S_OK; }

}  // namespace qel
