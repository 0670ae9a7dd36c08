#pragma once
// Links to files, as every holder of linked objects (the grid's OLE container, the rich text
// memo) keeps them: where a link's file is, what is shown of it, how it is opened, and what the
// link page of the object-properties dialog asks of the holder.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/ObjectDialogs.h"
#include "platform/core/Geometry.h"
#include "platform/windows/Messages.h"

namespace qel {

class TBitmap;
class TCanvas;
class TObject;
class TOleObject;
class TPicture;

// The caption of the link page's message boxes, and what they tell: a source that cannot be
// linked to, and that a link is not broken here.
extern const QString SLinkProperties;
extern const QString SInvalidLinkSource;
extern const QString SCannotBreakLink;

// The file a link names by Stored: the path itself when it is whole, else taken relative to
// DocumentFolder, the folder of the document the link came from; empty without one, as a link
// is never taken relative to the program's working folder.
QString ResolveLinkedFile(const QString& Stored, const QString& DocumentFolder);
// The linked file's picture; nullptr for a file that is no picture, or is gone. A document may
// name any path: only a plain file of a picture's size is read, never a device or a pipe.
std::unique_ptr<TPicture> LinkedPicture(const QString& Path);
// What a link to a file that is no picture shows: the desktop's icon for the file's type with
// the file's name under it, drawn in Rect or as a picture of the object icon's size.
void DrawLinkIcon(TCanvas& Canvas, const TRect& Rect, const QString& Path);
std::unique_ptr<TBitmap> LinkIconPicture(const QString& Path);

// Asked before a linked file is opened, with its name and the desktop's name for its kind;
// answers whether to open it.
using TConfirmLinkOpen = std::function<bool(const QString& FileName, const QString& FileType)>;
// The question in a message box over Owner: "Open the linked file ...?", No the default.
bool AskToOpenLinkedFile(HWND Owner, const QString& FileName, const QString& FileType);
// Opens the file Path (a link's file, resolved from its stored path Stored; empty when it
// cannot be) in the desktop's application for it. The file the path leads to, every symbolic
// link followed, is judged by its name and kind without reading it, named in the question,
// and that same file is opened once Confirm agreed. Raises EOleError for a link that cannot be
// resolved, a file that is gone (a broken link), not a plain file, or one the desktop would run.
void OpenLinkedFile(const QString& Stored, const QString& Path, const TConfirmLinkOpen& Confirm);

// What holds one linked object, for the link page: its link and what can be done to it.
class TOleLinkSite {
 public:
  virtual ~TOleLinkSite() = default;
  virtual bool Linked() const = 0;
  // The linked object (its type), and its source as stored.
  virtual const TOleObject& Object() const = 0;
  virtual QString SourceDoc() const = 0;
  // Its file, resolved as ResolveLinkedFile does; empty when it cannot be.
  virtual QString LinkedFile() const = 0;
  // A new source (a plain file, else EOleError and the link stays) and how it updates
  // (OLEUPDATE_ALWAYS or OLEUPDATE_ONCALL).
  virtual void SetLinkSource(const QString& FileName) = 0;
  virtual std::uint32_t LinkUpdateOptions() const = 0;
  virtual void SetLinkUpdateOptions(std::uint32_t Options) = 0;
  // Opens the linked file, and shows it as it is now.
  virtual void OpenLinkSource() = 0;
  virtual void UpdateLink() = 0;
  // Who the application's exception handler is told failed.
  virtual TObject* LinkOwner() = 0;
};

// What the object-properties dialog asks of a holder of one linked object: its one link, named
// by the site's identity. Failures of opening and updating go to the application's exception
// handler; a source that cannot be linked to and a request to break the link are told in the
// link message box (the application's box, caption SLinkProperties, stop icon).
class TNewOleUILinkInfo : public IOleUILinkInfo {
 public:
  explicit TNewOleUILinkInfo(TOleLinkSite* Site) : site_(Site) {}
  std::uintptr_t GetNextLink(std::uintptr_t Link) override;
  HRESULT SetLinkUpdateOptions(std::uintptr_t Link, std::uint32_t Options) override;
  HRESULT GetLinkUpdateOptions(std::uintptr_t Link, std::uint32_t& Options) override;
  HRESULT SetLinkSource(std::uintptr_t Link, const QString& DisplayName, std::uint32_t LenFileName,
                        std::uint32_t& Eaten, bool ValidateSource) override;
  HRESULT GetLinkSource(std::uintptr_t Link, QString& DisplayName, std::uint32_t& LenFileName, QString& FullLinkType,
                        QString& ShortLinkType, bool& SourceAvailable) override;
  HRESULT OpenLinkSource(std::uintptr_t Link) override;
  HRESULT UpdateLink(std::uintptr_t Link, bool ErrorMessage, bool ErrorReconnect) override;
  HRESULT CancelLink(std::uintptr_t Link) override;
  HRESULT GetLastUpdate(std::uintptr_t Link, std::int64_t& LastUpdate) override;

 private:
  // Whether Link names the site's link.
  bool Names(std::uintptr_t Link) const;
  // Runs Action; a failure goes to the application's exception handler.
  void Guarded(const std::function<void()>& Action);
  TOleLinkSite* site_;
};

}  // namespace qel
