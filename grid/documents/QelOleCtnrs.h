#pragma once
// The OLE container control, TCustomOleContainer: a window holding one embedded object. The
// object is its storage, a compound file kept in memory and never rewritten unless the user
// changes the object, so a loaded object saves back byte for byte. It is drawn from the
// picture stored with it, or as an icon with its type name. A linked object stores its file's
// path instead, and shows the file itself.
//
// No object server runs here: an object is never active in place or as a document, and it is
// opened by handing a copy to the desktop's application for its kind of file.
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/OleDataObject.h"
#include "graphics/OleDialogs.h"
#include "graphics/OleLink.h"
#include "graphics/OleObject.h"
#include "platform/services/FileWatch.h"
#include "platform/windows/Controls.h"

namespace qel {

class TBitmap;
class TPicture;
class TCustomOleContainer;
class TMenuItem;
class TOleObjectCopy;
class TStream;
class TFiler;
class TTimer;

enum TObjectState { osEmpty, osLoaded, osRunning, osOpen, osInPlaceActive, osUIActive };
enum TSizeMode { smClip, smCenter, smScale, smStretch, smAutoSize };
enum TAutoActivate { aaManual, aaGetFocus, aaDoubleClick };

using TObjectMoveEvent = std::function<void(TCustomOleContainer* OleContainer, const TRect& Bounds)>;
// Answers whether the copy of an object named FileName, of the kind that FileType describes,
// may be opened in the desktop's application for it; Open starts false.
using TConfirmOpenEvent =
    std::function<void(TCustomOleContainer* OleContainer, const QString& FileName, const QString& FileType, bool& Open)>;

// Answered when no border space can be given.
constexpr HRESULT INPLACE_E_NOTOOLSPACE = static_cast<HRESULT>(0x800401A1u);
// Asks a control whether it is a tool control (a tool bar or the like): non-zero for yes.
constexpr UINT CM_ISTOOLCONTROL = 0xB032;

// The in-place frame each container makes for itself when it first holds an object: its
// window, client area and child controls are the container's. Freeing the frame closes the
// objects of its containers, the last registered first. What an object active in place asks of
// its frame (border space beside the container's aligned controls, its menus, its status text)
// is answered here; objects never activate in place on this platform, as that needs an object
// server, so only the container's own code asks.
class TNewOleForm {
 public:
  explicit TNewOleForm(TCustomOleContainer* Host) : host_(Host) {}
  ~TNewOleForm() { OnDestroy(); }
  TNewOleForm(const TNewOleForm&) = delete;
  TNewOleForm& operator=(const TNewOleForm&) = delete;

  TCustomOleContainer* Host() const { return host_; }
  void AddContainer(TCustomOleContainer* Container);
  void RemoveContainer(TCustomOleContainer* Container);
  const std::vector<TCustomOleContainer*>& Containers() const { return containers_; }
  void OnDestroy();

  // The host's window.
  HWND GetWindow() const;
  // The host's client rectangle less what its visible aligned child controls take (the
  // frame's spacers and the tool controls left out).
  HRESULT GetBorder(TRect& Rect) const;
  // S_OK when the host has a visible child control aligned to its client area, else
  // INPLACE_E_NOTOOLSPACE.
  HRESULT RequestBorderSpace(const TRect* Widths) const;
  // Widths (left, top, right, bottom) become spacers aligned to those sides, and the host's
  // tool controls hide; nullptr changes nothing. Refused as RequestBorderSpace refuses.
  HRESULT SetBorderSpace(const TRect* Widths);
  // Frees the spacers and shows the tool controls SetBorderSpace hid.
  void ClearBorderSpace();
  // Removes the menu's items, by position, until it is empty.
  HRESULT RemoveMenus(TMenuItem* Menu);
  // The text becomes the host's hint.
  HRESULT SetStatusText(const QString& Text);
  // The spacer of a side (0 left, 1 top, 2 right, 3 bottom), nullptr before it is needed.
  TControl* Spacer(int Side) const { return spacers_[static_cast<size_t>(Side)]; }

 private:
  bool IsToolControl(TControl* Control) const;
  bool IsSpacer(const TControl* Control) const;
  TCustomOleContainer* host_;
  std::vector<TCustomOleContainer*> containers_;
  std::vector<TControl*> hiddenTools_;
  std::array<TControl*, 4> spacers_{};
};

// Verbs: the primary verb (ovPrimary becomes verb 0), show and open.
constexpr int ovPrimary = static_cast<int>(0xFFFF0000u);
constexpr int ovShow = -1, ovOpen = -2;

// The signature that begins the new form of the object stream: "BDOC".
constexpr std::int32_t OleStreamSignature = 0x434F4442;

// The container is the site of its own link: the link page of its object-properties dialog is
// served by a TNewOleUILinkInfo over it.
class TCustomOleContainer : public TCustomControl, public TOleLinkSite {
 public:
  explicit TCustomOleContainer(TComponent* AOwner);
  ~TCustomOleContainer() override;

  // The object stream: a 12-byte header ("BDOC" and the draw aspect, or with OldStreamFormat
  // the bounds as four int16; then the storage's byte size) and the storage. Saving raises
  // EOleError SEmptyContainer without an object. Loading destroys the present object first;
  // a stream with another signature (unless OldStreamFormat is on), a size beyond the bytes
  // left or a storage that is not a compound file raises and leaves the container empty.
  void SaveToStream(TStream* Stream);
  void LoadFromStream(TStream* Stream);
  void SaveToFile(const QString& FileName);
  void LoadFromFile(const QString& FileName);
  // Writes the object's storage as a compound file of that name.
  void SaveAsDocument(const QString& FileName);
  void DestroyObject();

  // The one way objects are made: a file embedded as a package (ctFromFile) or linked
  // (ctLinkToFile), the embedded object or link source of a data object (ctFromData,
  // ctLinkFromData), shown as its content or as an icon (IconMetaPict, stored with the object,
  // or the object's own). The new object takes the client area as its extent. What cannot be
  // made raises and keeps the present object; ctNewObject raises EOleError, as CreateObject.
  void CreateObjectFromInfo(const TCreateInfo& Info);
  // Embeds a copy of the file as a packaged file, shown as its content or as an icon. A file
  // that cannot be read raises and keeps the present object.
  void CreateObjectFromFile(const QString& FileName, bool Iconic);
  // New objects of a class need an object server: they raise EOleError.
  void CreateObject(const QString& ProgID, bool Iconic);
  // Links to the file: the object stores the file's path, not its bytes, and shows the file as
  // it is now: a picture file as its picture, any other as the desktop's icon for its type with
  // its name. A change of the file on disk is shown at once (a burst of writes once it ends),
  // unless the link updates manually; open opens the file itself. Anything but a plain file
  // raises EOleError and keeps the present object. A link that a document stores relative to
  // itself is resolved against DocumentFolder; without one it is not followed, shown as its
  // icon and not opened.
  void CreateLinkToFile(const QString& FileName, bool Iconic);
  // The insert-object dialog: a file, embedded as a copy or, with its link box checked, linked,
  // as an icon when asked; true when an object was made. A file that cannot be embedded or
  // linked to is told in a message box and keeps the present object.
  bool InsertObjectDialog();
  // Lists what the clipboard offers that a container can take (an embedded object, a file as
  // a package or, when it names one file, a link to it, a picture as a static object) and puts
  // in the form chosen, as an icon when asked; true when an object was made. Answers false at
  // once when the clipboard offers none. Content that cannot be read is told in a message box
  // and keeps the present object.
  bool PasteSpecialDialog();
  // Embeds the clipboard's content in the form given, as an icon when asked: what OK of the
  // paste-special dialog does. Content that cannot be read raises and keeps the present object.
  void PasteSpecial(TPasteKind Kind, bool Iconic);
  // Shows the object's type, size, name and aspect; OK draws it as content or as an icon, with
  // the icon chosen through its Change Icon. A linked object's dialog has its link page, served
  // by a TNewOleUILinkInfo. Needs an object.
  bool ObjectPropertiesDialog();
  // Chooses the object's icon (the desktop's icon for its type, or a picture from a file) and
  // label; OK stores the icon in the object's storage, so that it is saved and loaded with it,
  // and draws the object as that icon. Needs an object.
  bool ChangeIconDialog();
  // Stores Icon as the object's icon and draws the object as an icon. Needs an object; an
  // object whose storage cannot be written back whole raises EOleError and stays as it was.
  void SetIcon(TBitmap& Icon);

  // The one verb, open (number 0). A link opens its file in the desktop's application for it,
  // after OnConfirmOpen or a message box agreed, unless the desktop would run it; a link whose
  // file is gone raises EOleError naming it a broken link. Otherwise a copy of the object (the packaged file under its own
  // name, else the storage) is written into the library's temporary folder and opened in the
  // desktop's application for it. The object is then open, hatched, until Close; while it is,
  // a change of the copy on disk is embedded in its place. The name and the bytes come from a
  // document, which may come from anyone: a copy that the desktop would run (a program, a
  // script, a launcher) raises EOleError and is not opened, and before any other is opened
  // OnConfirmOpen, else a message box naming the file and its kind, asks whether to; a "no"
  // leaves the object as it was.
  void DoVerb(int Verb);
  const std::vector<QString>& ObjectVerbs();
  int PrimaryVerb();
  void UpdateVerbs();
  // Embeds the open copy's last state, removes the copy and ends the open state.
  void Close();
  // A link shows its file as it is now; an embedded object takes in the open copy now when it
  // changed on disk.
  void UpdateObject();

  // The clipboard: Copy closes the object and puts its storage ("Embedded Object") and its
  // descriptor ("Object Descriptor") on the clipboard; Paste embeds such a storage, as an icon
  // when the descriptor says so. A storage that is not a compound file raises EOleError and
  // keeps the present object.
  void Copy();
  bool CanPaste() const;
  void Paste();

  TObjectState State() const;
  bool HasObject() const { return object_ != nullptr; }
  // The object; raises EOleError SEmptyContainer when there is none.
  const TOleObject& Object() const override;
  // The byte size of the object's storage; 0 without an object.
  int ObjectDataSize() const;
  // The ProgID of the object's class.
  QString OleClassName() const;
  bool Linked() const override { return object_ && object_->IsLink(); }
  // A linked object's source as it stores it (its file's path); empty for an embedded object.
  QString SourceDoc() const override { return Linked() ? object_->LinkPath() : QString(); }
  // The folder of the document the object came from, against which a link it stores relative
  // to the document is resolved; set by LoadFromFile and by the grid's loading of a document
  // file. A change follows such a link anew.
  const QString& DocumentFolder() const { return documentFolder_; }
  void SetDocumentFolder(const QString& Folder);
  bool Modified() const { return modified_; }
  void SetModified(bool Value) { modified_ = Value; }

  bool Iconic() const { return drawAspect_ == DVASPECT_ICON; }
  // Needs an object.
  void SetIconic(bool Value);
  std::uint32_t DrawAspect() const { return drawAspect_; }

  // Both start false: an object never activates in place or as a document here.
  bool AllowInPlace() const { return allowInPlace_; }
  void SetAllowInPlace(bool Value) { allowInPlace_ = Value; }
  bool AllowActiveDoc() const { return allowActiveDoc_; }
  void SetAllowActiveDoc(bool Value) { allowActiveDoc_ = Value; }
  TAutoActivate AutoActivate() const { return autoActivate_; }
  void SetAutoActivate(TAutoActivate Value) { autoActivate_ = Value; }
  bool AutoVerbMenu() const { return autoVerbMenu_; }
  void SetAutoVerbMenu(bool Value) { autoVerbMenu_ = Value; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  bool CopyOnSave() const { return copyOnSave_; }
  void SetCopyOnSave(bool Value) { copyOnSave_ = Value; }
  bool OldStreamFormat() const { return oldStreamFormat_; }
  void SetOldStreamFormat(bool Value) { oldStreamFormat_ = Value; }
  TSizeMode SizeMode() const { return sizeMode_; }
  void SetSizeMode(TSizeMode Value);

  // The in-place frame, made when the first object arrives.
  TNewOleForm* OleForm() const { return frame_.get(); }

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TObjectMoveEvent OnObjectMove;
  TConfirmOpenEvent OnConfirmOpen;

  // The form property "Data": the object stream, stored only while there is an object.
  void DefineProperties(TFiler* Filer) override;
  // With AutoVerbMenu, an object and a verb: a menu of the object's verbs, each running its
  // verb; otherwise the control's own popup menu.
  TPopupMenu* GetPopupMenu() override;

 protected:
  void Paint() override;
  void Resize() override;
  void DblClick() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void DoEnter() override;
  void DoExit() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The change notification: sets the modified flag unless the form is being read.
  virtual void Changed();
  // Takes Object as the container's object, drawn in Aspect.
  void SetObject(std::unique_ptr<TOleObject> Object, std::uint32_t Aspect);
  // The border's width on each side.
  int BorderWidth() const;
  // With smAutoSize and an object, sizes the control to the object's extent and the border.
  void AdjustBounds();
  // The rectangle the object is drawn in for an inner rectangle, and whether it is clipped.
  TRect ObjectRect(const TRect& Inner, std::uint32_t& Aspect) const;
  void SetOpen(bool Value);

 private:
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);
  void InitObject();
  void UpdateView();
  void DrawOpenHatching(TCanvas& Canvas, const TRect& Rect);
  // Runs a verb the user asked for; a failure goes to the application's handler.
  void UserVerb(int Verb);
  void OpenCopy();
  // Asks OnConfirmOpen, else Ask, whether to open the file of that name and kind.
  bool ConfirmOpen(const QString& FileName, const QString& FileType, const std::function<bool()>& Ask);
  void WatchCopy();
  void RemoveCopy();
  void ReEmbed(std::unique_ptr<TOleObject> Object);
  void Embed(std::unique_ptr<TOleObject> Object, bool Iconic);
  void OpenLinkedFile();
  // A link's file: its stored path, resolved against the document's folder when relative;
  // empty when there is no folder to resolve it against.
  QString LinkedFile() const override;
  // A link's file as it is now: its picture read when it is one, and, for a link that updates
  // at once, watched for changes.
  void FollowLink();
  void ReadLinkedFile();
  // Told by the watch, from the event loop: nothing it raises goes further.
  void LinkedFileChanged();
  // What the link page changes: the link's source (a plain file, else EOleError and the link
  // stays) and how it updates; Open Source shows (opens) the object, Update Now updates it.
  void SetLinkSource(const QString& FileName) override;
  std::uint32_t LinkUpdateOptions() const override;
  void SetLinkUpdateOptions(std::uint32_t Options) override;
  void OpenLinkSource() override { DoVerb(ovShow); }
  void UpdateLink() override { UpdateObject(); }
  TObject* LinkOwner() override { return this; }
  TSize LinkExtentPixels() const;
  void DrawObject(TCanvas& Canvas, const TRect& Rect, std::uint32_t Aspect) const;

  std::unique_ptr<TOleObject> object_;
  std::unique_ptr<TNewOleForm> frame_;
  std::uint32_t drawAspect_ = DVASPECT_CONTENT;
  TSize extentPixels_;
  bool allowInPlace_ = false;
  bool allowActiveDoc_ = false;
  TAutoActivate autoActivate_ = aaDoubleClick;
  bool autoVerbMenu_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  bool copyOnSave_ = true;
  bool oldStreamFormat_ = false;
  TSizeMode sizeMode_ = smClip;
  bool open_ = false;
  bool modified_ = false;
  std::vector<QString> verbs_;
  // The open copy, and its size and time when last looked at.
  std::unique_ptr<TOleObjectCopy> copy_;
  TTimer* watch_ = nullptr;
  TPopupMenu* verbMenu_ = nullptr;
  // A link's file: its watch and, for a picture file, its picture.
  TFileWatch linkWatch_;
  std::unique_ptr<TPicture> linkPicture_;
  QString documentFolder_;
};

}  // namespace qel
