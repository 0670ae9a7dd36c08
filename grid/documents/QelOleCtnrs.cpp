/*
 * Holds one embedded or linked OLE object in a control, draws it, opens it and moves it to and
 * from streams. Newly created objects pass through CreateObjectFromInfo and Embed to SetObject,
 * which drops the old object, follows a link and measures the view. An embedded object opens as a
 * file copy watched by a timer; changes found there return through ReEmbed, which swaps the object
 * without ending the open state. A link is drawn from its file's picture or an icon. TNewOleForm
 * registers the containers and handles border space in the host window.
 */
#include "grid/documents/QelOleCtnrs.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/QelConsts.h"
#include "graphics/OleObjectCopy.h"
#include "graphics/QelDialogs.h"
#include "graphics/OleDataObject.h"
#include "graphics/OleDialogs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Picture.h"
#include "platform/drawing/Regions.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/DesktopIcons.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Menus.h"

namespace qel {

namespace {

const QString SInvalidStreamFormat = QStringLiteral("Invalid stream format");
const QString SInvalidVerb = QStringLiteral("Invalid object verb");
constexpr int HatchSpacing = 4;
// Milliseconds between two looks at the open copy.
constexpr unsigned WatchInterval = 500;

// Does not return, so callers may use object_ right after the check that calls it.
[[noreturn]] void EmptyContainer() { throw EOleError(LoadResString(SEmptyContainer)); }

// The aspect a header names: the icon for 4, else the content (an old-form header holds the
// control's right and bottom edges there).
std::uint32_t AspectOf(std::int32_t Stored) {
  // In an old-form header, right 131 and bottom 141 read together as 141 * 65536 + 131 = 9240707,
  // which is not 4 and so gives the content.
  return Stored == static_cast<std::int32_t>(DVASPECT_ICON) ? DVASPECT_ICON : DVASPECT_CONTENT;
}

// HIMETRIC counts hundredths of a millimetre, so an extent of 2540 is one inch, or 96 pixels on a
// screen of 96 per inch.
TSize ToPixels(TSize Himetric) {
  const int ppi = Screen()->PixelsPerInch();
  return TSize{HimetricToPixels(Himetric.cx, ppi), HimetricToPixels(Himetric.cy, ppi)};
}

}  // namespace

void TNewOleForm::AddContainer(TCustomOleContainer* Container) {
  if (std::find(containers_.begin(), containers_.end(), Container) == containers_.end()) {
    containers_.push_back(Container);
  }
}

void TNewOleForm::RemoveContainer(TCustomOleContainer* Container) {
  std::erase(containers_, Container);
}

void TNewOleForm::OnDestroy() {
  // DestroyObject takes its container off containers_, so the loop walks a copy; iterating the
  // member itself would use iterators that the erase has invalidated. The container registered
  // last goes first.
  const std::vector<TCustomOleContainer*> registered = containers_;
  for (auto it = registered.rbegin(); it != registered.rend(); ++it) (*it)->DestroyObject();
}

HWND TNewOleForm::GetWindow() const { return host_->Handle(); }

bool TNewOleForm::IsSpacer(const TControl* Control) const {
  return std::find(spacers_.begin(), spacers_.end(), Control) != spacers_.end();
}

bool TNewOleForm::IsToolControl(TControl* Control) const {
  // The range test needs the four side alignments to stay consecutive in TAlign, from alTop to
  // alRight.
  const TAlign align = Control->Align();
  return Control->Visible() && align >= alTop && align <= alRight && Control->Perform(CM_ISTOOLCONTROL, 0, 0) != 0;
}

HRESULT TNewOleForm::GetBorder(TRect& Rect) const {
  Rect = host_->ClientRect();
  for (int i = 0; i < host_->ControlCount(); ++i) {
    TControl* child = host_->Controls(i);
    // Spacers are space already given to an object, and tool controls are hidden once space is
    // granted, so neither reduces the border. A client area 600 high with an ordinary 30-pixel
    // control at the top leaves the rectangle starting at 30.
    if (!child->Visible() || IsSpacer(child) || IsToolControl(child)) continue;
    switch (child->Align()) {
      case alTop: Rect.Top += child->Height(); break;
      case alBottom: Rect.Bottom -= child->Height(); break;
      case alLeft: Rect.Left += child->Width(); break;
      case alRight: Rect.Right -= child->Width(); break;
      default: break;
    }
  }
  return S_OK;
}

// Space can be granted only if a visible client-aligned child is there to give it up; the widths
// asked for play no part.
HRESULT TNewOleForm::RequestBorderSpace(const TRect*) const {
  for (int i = 0; i < host_->ControlCount(); ++i) {
    const TControl* child = host_->Controls(i);
    if (child->Visible() && child->Align() == alClient) return S_OK;
  }
  return INPLACE_E_NOTOOLSPACE;
}

HRESULT TNewOleForm::SetBorderSpace(const TRect* Widths) {
  if (!Widths) return S_OK;
  // The refusal comes before any tool control is hidden, so a refused request leaves the window as
  // it was.
  if (const HRESULT refused = RequestBorderSpace(Widths); refused != S_OK) return refused;
  for (int i = 0; i < host_->ControlCount(); ++i) {
    TControl* child = host_->Controls(i);
    // Tool controls hidden by an earlier call are no longer visible and fail this test, so none is
    // listed twice in hiddenTools_.
    if (IsToolControl(child)) {
      child->Hide();
      hiddenTools_.push_back(child);
    }
  }
  // The arrays and spacers_ share the order left, top, right, bottom. Even indexes therefore set a
  // width and odd ones a height: widths of {0, 24, 0, 0} make one spacer, 24 high, at the top.
  static constexpr TAlign sides[] = {alLeft, alTop, alRight, alBottom};
  static constexpr TPoint places[] = {{10000, 0}, {0, 10000}, {-10000, 0}, {0, -10000}};
  const int widths[] = {Widths->Left, Widths->Top, Widths->Right, Widths->Bottom};
  for (size_t side = 0; side < 4; ++side) {
    if (widths[side] <= 0) continue;
    TControl*& spacer = spacers_[side];
    if (!spacer) {
      spacer = new TGraphicControl(host_);
      spacer->SetParent(host_);
      spacer->SetBounds(places[side].X, places[side].Y, 0, 0);
      spacer->SetAlign(sides[side]);
    }
    if (side % 2 == 0) spacer->SetWidth(widths[side]);
    else spacer->SetHeight(widths[side]);
  }
  return S_OK;
}

void TNewOleForm::ClearBorderSpace() {
  // Each slot is emptied as its spacer is deleted, so that the next SetBorderSpace creates a new
  // one instead of using a dead pointer.
  for (TControl*& spacer : spacers_) delete std::exchange(spacer, nullptr);
  for (TControl* tool : hiddenTools_) tool->Show();
  hiddenTools_.clear();
}

HRESULT TNewOleForm::RemoveMenus(TMenuItem* Menu) {
  while (Menu && Menu->Count() > 0) Menu->Delete(0);
  return S_OK;
}

HRESULT TNewOleForm::SetStatusText(const QString& Text) {
  host_->SetHint(Text);
  return S_OK;
}

TCustomOleContainer::TCustomOleContainer(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csClickEvents, csSetCaption, csOpaque, csDoubleClicks});
  // In a constructor this call reaches this class's SetBounds and not an override in a derived
  // class, whose members do not exist yet.
  SetBounds(Left(), Top(), 121, 121);
  SetParentColor(false);
  SetTabStop(true);
}

TCustomOleContainer::~TCustomOleContainer() {
  // Must come before the frame goes, since DestroyObject takes this container off the frame's
  // list.
  DestroyObject();
  frame_.reset();
}

const TOleObject& TCustomOleContainer::Object() const {
  if (!object_) EmptyContainer();
  return *object_;
}

int TCustomOleContainer::ObjectDataSize() const {
  return object_ ? static_cast<int>(object_->Storage().size()) : 0;
}

QString TCustomOleContainer::OleClassName() const { return Object().ProgId(); }

TObjectState TCustomOleContainer::State() const {
  if (!object_) return osEmpty;
  return open_ ? osOpen : osLoaded;
}

// Takes ownership of the object. The link is followed before the view is updated because
// UpdateView measures the picture that FollowLink reads.
void TCustomOleContainer::SetObject(std::unique_ptr<TOleObject> Object, std::uint32_t Aspect) {
  DestroyObject();
  object_ = std::move(Object);
  drawAspect_ = Aspect;
  InitObject();
  FollowLink();
  UpdateView();
}

// Needs a linked object. An empty result means that there is no file to read or watch, and callers
// test for it.
QString TCustomOleContainer::LinkedFile() const { return ResolveLinkedFile(object_->LinkPath(), documentFolder_); }

void TCustomOleContainer::FollowLink() {
  // The old watch and picture are dropped first, so an embedded object or an unresolved link is
  // left with neither.
  linkWatch_ = TFileWatch();
  linkPicture_.reset();
  if (!object_ || !object_->IsLink()) return;
  const QString path = LinkedFile();
  if (path.isEmpty()) return;
  // A link updated on call gets its picture once here but no watch; after that its file is read
  // again only on a call to UpdateObject or when the link is followed anew.
  if (object_->LinkUpdateOptions() == OLEUPDATE_ALWAYS) linkWatch_ = TFileWatch(path, [this] { LinkedFileChanged(); });
  linkPicture_ = LinkedPicture(path);
}

void TCustomOleContainer::ReadLinkedFile() {
  const QString path = LinkedFile();
  linkPicture_ = path.isEmpty() ? nullptr : LinkedPicture(path);
  UpdateView();
}

void TCustomOleContainer::LinkedFileChanged() {
  // Called by the file watch, with no caller of this class to take an exception, so errors are
  // shown by the application.
  try {
    ReadLinkedFile();
  } catch (...) {
    ApplicationHandleException(this);
  }
}

void TCustomOleContainer::SetDocumentFolder(const QString& Folder) {
  if (documentFolder_ == Folder) return;
  documentFolder_ = Folder;
  // The folder is stored in any case, but only a relative link resolves differently because of it.
  if (!Linked() || QDir::isAbsolutePath(object_->LinkPath())) return;
  FollowLink();
  UpdateView();
}

// The new source keeps the object's extent, icon and update option.
void TCustomOleContainer::SetLinkSource(const QString& FileName) {
  if (!Linked()) throw EOleError(QStringLiteral("The object is not linked"));
  // With the folder /docs, the name a.png becomes /docs/a.png. Without a folder it stays relative
  // and is refused below, before the object is touched.
  const QString path = QDir::isAbsolutePath(FileName) || documentFolder_.isEmpty()
                           ? FileName
                           : QDir(documentFolder_).absoluteFilePath(FileName);
  if (QDir::isRelativePath(path)) throw EOleError(SInvalidLinkSource);
  ReEmbed(object_->WithLinkSource(path));
}

std::uint32_t TCustomOleContainer::LinkUpdateOptions() const {
  return Linked() ? object_->LinkUpdateOptions() : OLEUPDATE_ALWAYS;
}

void TCustomOleContainer::SetLinkUpdateOptions(std::uint32_t Options) {
  if (!Linked()) throw EOleError(QStringLiteral("The object is not linked"));
  if (Options != OLEUPDATE_ALWAYS && Options != OLEUPDATE_ONCALL)
    throw EOleError(QStringLiteral("Unknown link update option %1").arg(Options));
  // Setting the option already in force does nothing, so the container is not marked as modified.
  if (Options != LinkUpdateOptions()) ReEmbed(object_->WithLinkUpdateOptions(Options));
}

TSize TCustomOleContainer::LinkExtentPixels() const {
  if (linkPicture_) return TSize{linkPicture_->Width(), linkPicture_->Height()};
  return ToPixels(ObjectIconExtent());
}

// A link shows its file: its picture, else its icon, unless an icon of its own was stored.
void TCustomOleContainer::DrawObject(TCanvas& Canvas, const TRect& Rect, std::uint32_t Aspect) const {
  if (!object_->IsLink() || (Aspect == DVASPECT_ICON && object_->HasPicture(Aspect))) {
    object_->Draw(Canvas, Rect, Aspect);
  } else if (linkPicture_ && Aspect == DVASPECT_CONTENT) {
    Canvas.StretchDraw(Rect, linkPicture_->Graphic());
  } else {
    DrawLinkIcon(Canvas, Rect, object_->LinkPath());
  }
}

void TCustomOleContainer::InitObject() {
  // The frame is created with the first object and kept for later ones; DestroyObject only takes
  // the container off its list.
  if (!frame_) frame_ = std::make_unique<TNewOleForm>(this);
  frame_->AddContainer(this);
  Changed();
}

void TCustomOleContainer::DestroyObject() {
  // The timer and the copy go before the object they refer to. UpdateObject is not called here;
  // Close is the way to take over the copy's last changes first.
  RemoveCopy();
  verbs_.clear();
  linkWatch_ = TFileWatch();
  linkPicture_.reset();
  // On an empty container nothing is repainted or marked as modified, so the destructor and
  // SetObject can call this at any time.
  if (object_) {
    object_.reset();
    open_ = false;
    Invalidate();
    Changed();
  }
  if (frame_) frame_->RemoveContainer(this);
}

void TCustomOleContainer::UpdateView() {
  // Needs an object. A link's content is measured from its file, as DrawObject shows the file; the
  // measure must be new before AdjustBounds uses it.
  extentPixels_ = object_->IsLink() && drawAspect_ == DVASPECT_CONTENT ? LinkExtentPixels()
                                                                      : ToPixels(object_->Extent(drawAspect_));
  AdjustBounds();
  Invalidate();
  Changed();
}

void TCustomOleContainer::Changed() {
  // Values arriving from a form's stream are not edits and leave modified_ as it is.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) return;
  modified_ = true;
}

void TCustomOleContainer::SetIconic(bool Value) {
  if (!object_) EmptyContainer();
  const std::uint32_t aspect = Value ? DVASPECT_ICON : DVASPECT_CONTENT;
  if (aspect == drawAspect_) return;
  drawAspect_ = aspect;
  UpdateView();
}

void TCustomOleContainer::SetOpen(bool Value) {
  if (open_ == Value) return;
  open_ = Value;
  Invalidate();
}

void TCustomOleContainer::SetBorderStyle(TBorderStyle Value) {
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomOleContainer::SetSizeMode(TSizeMode Value) {
  if (sizeMode_ == Value) return;
  sizeMode_ = Value;
  AdjustBounds();
  Invalidate();
}

int TCustomOleContainer::BorderWidth() const {
  if (borderStyle_ == bsNone) return 0;
  return NewStyleControls && Ctl3D() ? 2 : 1;
}

void TCustomOleContainer::AdjustBounds() {
  if (sizeMode_ != smAutoSize || !object_ || ComponentState().Contains(csReading)) return;
  // The border counts on both sides: an object of 100 by 50 pixels with a border of 2 gives a
  // control of 104 by 54.
  const int border = 2 * BorderWidth();
  SetBounds(Left(), Top(), extentPixels_.cx + border, extentPixels_.cy + border);
}

void TCustomOleContainer::Resize() {
  TCustomControl::Resize();
  Invalidate();
}

// Centred objects are placed by offsets from the control's origin, as the object's rectangle
// has always been placed; the other modes start at the inner corner.
TRect TCustomOleContainer::ObjectRect(const TRect& Inner, std::uint32_t& Aspect) const {
  // Aspect is also a result: it differs from drawAspect_ when the icon stands in, and the caller
  // must draw with the returned value.
  Aspect = drawAspect_;
  TSize size = extentPixels_;
  if (Aspect == DVASPECT_CONTENT && sizeMode_ == smScale) {
    if (size.cx <= 0 || size.cy <= 0) {
      // Nothing to keep the proportions of: the icon stands in for the object.
      Aspect = DVASPECT_ICON;
      size = ToPixels(object_->Extent(DVASPECT_ICON));
    } else if (static_cast<std::int64_t>(size.cx) * Inner.Height() >
               static_cast<std::int64_t>(size.cy) * Inner.Width()) {
      // The object is wider than the space in proportion, so the width decides. An extent of 200
      // by 100 in 120 by 120 compares 24000 with 12000, becomes 120 by 60 and is centred at top
      // 30. The comparison multiplies in 64 bits because large extents could overflow an int.
      size = TSize{Inner.Width(), MulDiv(size.cy, Inner.Width(), size.cx)};
    } else {
      size = TSize{MulDiv(size.cx, Inner.Height(), size.cy), Inner.Height()};
    }
  }
  if (Aspect == DVASPECT_ICON || sizeMode_ == smCenter || sizeMode_ == smScale) {
    const int left = (Inner.Width() - size.cx) / 2, top = (Inner.Height() - size.cy) / 2;
    return TRect(left, top, left + size.cx, top + size.cy);
  }
  if (sizeMode_ == smClip) return TRect(Inner.Left, Inner.Top, size.cx, size.cy);
  return TRect(Inner.Left, Inner.Top, Inner.Width(), Inner.Height());
}

void TCustomOleContainer::Paint() {
  TCanvas& canvas = *Canvas();
  TRect inner = ClientRect();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(inner);
  // BF_ADJUST shrinks inner by the edge drawn, so the object and the focus frame below are laid
  // out inside the border.
  if (borderStyle_ != bsNone) DrawEdge(&canvas, inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (Ctl3D() ? 0 : BF_MONO));
  if (object_) {
    std::uint32_t aspect = DVASPECT_CONTENT;
    const TRect rect = ObjectRect(inner, aspect);
    TRegion clip;
    // GetClipRgn gives 1 only if a clip region is set. That region, or none, is put back after
    // drawing, because both smClip and the hatching narrow the clip and the focus frame must not
    // be cut by it.
    const bool clipped = canvas.GetClipRgn(clip) == 1;
    if (aspect == drawAspect_ && sizeMode_ == smClip) canvas.IntersectClipRect(inner);
    DrawObject(canvas, rect, aspect);
    if (open_) DrawOpenHatching(canvas, rect);
    canvas.SelectClipRgn(clipped ? &clip : nullptr);
  }
  if (Focused()) {
    canvas.Pen().SetStyle(psDot);
    // Inverting the pixels keeps the dotted frame visible on light and dark pictures alike. Style
    // and mode are reset afterwards, as the canvas's pen outlives this block.
    canvas.Pen().SetMode(pmNot);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(inner);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetMode(pmCopy);
  }
}

// The diagonal hatching of an object open in its own window: black lines that darken what
// they cross, as a pattern AND-ed onto the picture.
void TCustomOleContainer::DrawOpenHatching(TCanvas& Canvas, const TRect& Rect) {
  // Narrows the clip and leaves it so; Paint restores it.
  Canvas.IntersectClipRect(Rect);
  Canvas.Pen().SetColor(clBlack);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetMode(pmCopy);
  const int h = Rect.Height();
  // The lines start one height to the left so that the lower left corner is covered too: in a
  // rectangle 10 high at left 0, the first runs from (-10, 0) to (0, 10).
  for (int x = Rect.Left - h; x < Rect.Right; x += HatchSpacing) {
    Canvas.MoveTo(x, Rect.Top);
    Canvas.LineTo(x + h, Rect.Bottom);
  }
}

// The new object is made before Embed is entered, so if making it throws, the old object is still
// in place.
void TCustomOleContainer::CreateObjectFromInfo(const TCreateInfo& Info) { Embed(CreateOleObject(Info), Info.ShowAsIcon); }

void TCustomOleContainer::CreateObjectFromFile(const QString& FileName, bool Iconic) {
  CreateObjectFromInfo(CreateInfoFor(ctFromFile, Iconic, FileName));
}

// A new object takes the client area as its content extent, then the aspect asked for.
void TCustomOleContainer::Embed(std::unique_ptr<TOleObject> Object, bool Iconic) {
  // At 96 pixels per inch, a client area 96 wide gives an extent of 2540. The extent is set before
  // SetObject, which measures the view from it.
  Object->SetExtent(TSize{PixelsToHimetric(ClientWidth(), Screen()->PixelsPerInch()),
                          PixelsToHimetric(ClientHeight(), Screen()->PixelsPerInch())});
  SetObject(std::move(Object), DVASPECT_CONTENT);
  if (Iconic) SetIconic(true);
}

void TCustomOleContainer::Copy() {
  if (!object_) EmptyContainer();
  // Closing first brings the edits of an open copy into object_, so the clipboard gets the current
  // state.
  Close();
  auto snapshot = std::make_shared<TOleObject>(object_->Storage());
  snapshot->SetExtent(object_->Extent(DVASPECT_CONTENT));
  OleSetClipboard(TNewDataObject(snapshot));
}

bool TCustomOleContainer::CanPaste() const { return Clipboard()->HasFormat(CF_EMBEDDEDOBJECT()); }

void TCustomOleContainer::Paste() {
  if (!CanPaste()) return;
  const TClipboardDataObject data;
  // The descriptor on the clipboard tells whether the source showed the object as an icon, and the
  // pasted one keeps that look.
  const bool iconic = DescriptorAspect(Clipboard()->GetBuffer(CF_OBJECTDESCRIPTOR())) == DVASPECT_ICON;
  CreateObjectFromInfo(CreateInfoFor(ctFromData, iconic, {}, &data));
}

void TCustomOleContainer::CreateObject(const QString&, bool Iconic) {
  CreateObjectFromInfo(CreateInfoFor(ctNewObject, Iconic, {}));
}

void TCustomOleContainer::CreateLinkToFile(const QString& FileName, bool Iconic) {
  CreateObjectFromInfo(CreateInfoFor(ctLinkToFile, Iconic, FileName));
}

bool TCustomOleContainer::InsertObjectDialog() {
  TfrmInsertObject dialog(nullptr, [this](const QString& FileName, bool Link, bool Iconic) {
    CreateObjectFromInfo(CreateInfoFor(Link ? ctLinkToFile : ctFromFile, Iconic, FileName));
  });
  return dialog.ShowModal() == mrOk;
}

bool TCustomOleContainer::PasteSpecialDialog() {
  const std::vector<TPasteOffer> offers = ClipboardPasteOffers();
  if (offers.empty()) return false;
  TfrmPasteSpecial dialog(nullptr, offers, [this](TPasteKind Kind, bool Iconic) { PasteSpecial(Kind, Iconic); });
  return dialog.ShowModal() == mrOk;
}

void TCustomOleContainer::PasteSpecial(TPasteKind Kind, bool Iconic) {
  const TClipboardDataObject clipboard;
  // Declared here so that a data object made for the chosen kind lives until CreateObjectFromInfo
  // has finished with the info.
  std::unique_ptr<IDataObject> made;
  TCreateInfo info = PasteCreateInfo(Kind, clipboard, made);
  info.ShowAsIcon = Iconic;
  CreateObjectFromInfo(info);
}

bool TCustomOleContainer::ObjectPropertiesDialog() {
  if (!object_) EmptyContainer();
  TNewOleUILinkInfo linkInfo(this);
  // The link page changes the object the dialog shows: it is shown a copy.
  const TOleObject shown(object_->Storage());
  TfrmObjectProperties dialog(nullptr, shown, Name(), ObjectDataSize(), Iconic(),
                              [this](bool Iconic, TBitmap* Icon) {
                                // SetIcon switches to the icon view itself, so the aspect chosen
                                // in the dialog has to be applied after it.
                                if (Icon) SetIcon(*Icon);
                                SetIconic(Iconic);
                              },
                              Linked() ? &linkInfo : nullptr);
  return dialog.ShowModal() == mrOk;
}

bool TCustomOleContainer::ChangeIconDialog() {
  if (!object_) EmptyContainer();
  TfrmChangeIcon dialog(nullptr, *object_, [this](TBitmap& Icon) { SetIcon(Icon); });
  return dialog.ShowModal() == mrOk;
}

void TCustomOleContainer::SetIcon(TBitmap& Icon) {
  if (!object_) EmptyContainer();
  // If the icon is already showing, SetIconic returns at once; the new icon is still measured and
  // drawn, because ReEmbed updates the view.
  ReEmbed(object_->WithIcon(Icon));
  SetIconic(true);
}

void TCustomOleContainer::UpdateVerbs() {
  verbs_.clear();
  if (object_) verbs_.push_back(OleOpenVerbCaption());
}

const std::vector<QString>& TCustomOleContainer::ObjectVerbs() {
  // The list is filled on demand and emptied by DestroyObject; it stays empty without an object,
  // and has one entry with one.
  if (verbs_.empty()) UpdateVerbs();
  return verbs_;
}

int TCustomOleContainer::PrimaryVerb() { return 0; }

TPopupMenu* TCustomOleContainer::GetPopupMenu() {
  if (!autoVerbMenu_ || !object_ || ObjectVerbs().empty()) return TCustomControl::GetPopupMenu();
  // Built once and owned by the container. It can serve later objects, since UpdateVerbs gives
  // each the same single entry.
  if (!verbMenu_) {
    verbMenu_ = new TPopupMenu(this);
    const std::vector<QString>& verbs = ObjectVerbs();
    for (size_t i = 0; i < verbs.size(); ++i) {
      auto* item = new TMenuItem(verbMenu_);
      item->SetCaption(verbs[i]);
      item->SetTag(static_cast<std::intptr_t>(i));
      item->OnClick = [this, i](TObject*) { UserVerb(static_cast<int>(i)); };
      verbMenu_->Items()->Add(item);
    }
  }
  return verbMenu_;
}

void TCustomOleContainer::DoVerb(int Verb) {
  if (!object_) EmptyContainer();
  // With one verb in the list, 0 passes and 1 is refused. The next test lets through the named
  // negative verbs and refuses other negative numbers.
  if (Verb > 0 && Verb >= static_cast<int>(ObjectVerbs().size())) throw EOleError(SInvalidVerb);
  // Index 0 is the open verb, number 0, as is ovPrimary; show and open do the same here.
  if (Verb != ovPrimary && Verb != ovShow && Verb != ovOpen && Verb < 0) throw EOleError(SInvalidVerb);
  if (object_->IsLink()) {
    OpenLinkedFile();
  } else {
    OpenCopy();
  }
}

void TCustomOleContainer::OpenLinkedFile() {
  // The qualifier picks the free function; the bare name would find this method. The question is
  // handed over as a callback, so OnConfirmOpen can answer in its place.
  qel::OpenLinkedFile(object_->LinkPath(), LinkedFile(), [this](const QString& FileName, const QString& FileType) {
    return ConfirmOpen(FileName, FileType, [&] { return AskToOpenLinkedFile(Handle(), FileName, FileType); });
  });
}

void TCustomOleContainer::OpenCopy() {
  // An object already open keeps its copy and is brought up again without asking. A new copy is
  // stored in copy_ only after the opening is confirmed.
  if (!open_) {
    auto copy = std::make_unique<TOleObjectCopy>(*object_);
    if (!ConfirmOpen(copy->FileName(), copy->FileType(), [&] { return copy->AskToOpen(Handle()); })) return;
    copy_ = std::move(copy);
  }
  try {
    copy_->Open();
  } catch (...) {
    // A first opening that fails drops the new copy. If the object was open before, the copy may
    // hold edits and stays.
    if (!open_) copy_.reset();
    throw;
  }
  // Created at the first opening and owned by the container; afterwards it is only switched on and
  // off.
  if (!watch_) {
    watch_ = new TTimer(this);
    watch_->SetInterval(WatchInterval);
    watch_->OnTimer = [this](TObject*) { WatchCopy(); };
  }
  watch_->SetEnabled(true);
  SetOpen(true);
}

bool TCustomOleContainer::ConfirmOpen(const QString& FileName, const QString& FileType,
                                      const std::function<bool()>& Ask) {
  // A handler replaces the question altogether. The answer starts as false, so a handler that
  // leaves it alone refuses the opening.
  if (!OnConfirmOpen) return Ask();
  bool open = false;
  OnConfirmOpen(this, FileName, FileType, open);
  return open;
}

// Runs from a timer: whatever the copy's reading raises goes to the application.
void TCustomOleContainer::WatchCopy() {
  try {
    UpdateObject();
  } catch (...) {
    ApplicationHandleException(this);
  }
}

void TCustomOleContainer::UpdateObject() {
  if (Linked()) return ReadLinkedFile();
  if (!copy_) return;
  // Changed returns null when there is nothing to take over, and the timer tick then leaves the
  // object alone.
  if (std::unique_ptr<TOleObject> changed = copy_->Changed(*object_)) ReEmbed(std::move(changed));
}

// The changed object takes the place of the old one; the old picture goes with it, and a link
// follows its file as it now says.
void TCustomOleContainer::ReEmbed(std::unique_ptr<TOleObject> Object) {
  // The extent must be read before the old object is replaced. SetObject would not do here: it
  // goes through DestroyObject, which would end the open copy while the user is still editing it.
  Object->SetExtent(object_->Extent(DVASPECT_CONTENT));
  object_ = std::move(Object);
  FollowLink();
  Changed();
  UpdateView();
}

void TCustomOleContainer::Close() {
  if (!open_) return;
  // Order matters: the last changes are read before the copy is removed. If reading throws, the
  // copy and the open state remain.
  UpdateObject();
  RemoveCopy();
  SetOpen(false);
}

void TCustomOleContainer::RemoveCopy() {
  if (watch_) watch_->SetEnabled(false);
  copy_.reset();
}

void TCustomOleContainer::UserVerb(int Verb) {
  // For verbs started by mouse, key, focus or menu: library errors are shown, while other
  // exceptions pass on. DoVerb itself throws to its caller.
  try {
    DoVerb(Verb);
  } catch (const EQelError&) {
    ApplicationHandleException(this);
  }
}

void TCustomOleContainer::DblClick() {
  if (autoActivate_ == aaDoubleClick && object_) {
    UserVerb(ovPrimary);
  } else {
    TCustomControl::DblClick();
  }
}

void TCustomOleContainer::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key != VK_RETURN || autoActivate_ == aaManual || !object_) return;
  UserVerb(Shift.Contains(ssCtrl) ? ovShow : ovPrimary);
  // Marks the key as used, so that Enter is not handled again after it has opened the object.
  Key = 0;
}

void TCustomOleContainer::DoEnter() {
  TCustomControl::DoEnter();
  // Paint draws the focus frame, so gaining the focus needs a repaint, as losing it does in
  // DoExit.
  Invalidate();
  if (autoActivate_ == aaGetFocus && object_) UserVerb(ovShow);
}

void TCustomOleContainer::DoExit() {
  TCustomControl::DoExit();
  Invalidate();
}

void TCustomOleContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && CanFocus()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomOleContainer::SaveToStream(TStream* Stream) {
  if (!object_) EmptyContainer();
  modified_ = false;
  char header[12];
  // Both forms take 12 bytes and keep the data size at offset 8. The old one starts with four
  // 16-bit edges, the new one with the signature and the aspect, 32 bits each.
  if (oldStreamFormat_) {
    const TRect bounds = BoundsRect();
    qToLittleEndian<std::int16_t>(static_cast<std::int16_t>(bounds.Left), header);
    qToLittleEndian<std::int16_t>(static_cast<std::int16_t>(bounds.Top), header + 2);
    qToLittleEndian<std::int16_t>(static_cast<std::int16_t>(bounds.Right), header + 4);
    qToLittleEndian<std::int16_t>(static_cast<std::int16_t>(bounds.Bottom), header + 6);
  } else {
    qToLittleEndian<std::int32_t>(OleStreamSignature, header);
    qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(drawAspect_), header + 4);
  }
  const QByteArray& storage = object_->Storage();
  qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(storage.size()), header + 8);
  Stream->WriteBuffer(header, sizeof header);
  Stream->WriteBuffer(storage.constData(), storage.size());
}

void TCustomOleContainer::LoadFromStream(TStream* Stream) {
  // The old object goes before anything is read, so a failed load leaves the container empty.
  DestroyObject();
  char header[12];
  Stream->ReadBuffer(header, sizeof header);
  // An old-form header has no signature to check; with oldStreamFormat_ set, the first four bytes
  // may hold anything.
  if (qFromLittleEndian<std::int32_t>(header) != OleStreamSignature && !oldStreamFormat_) {
    throw EOleError(SInvalidStreamFormat);
  }
  // If 100 bytes follow the header, a size of 100 is read and 101 is refused.
  const std::int32_t size = qFromLittleEndian<std::int32_t>(header + 8);
  // The size is checked against what the stream holds before anything is allocated for it.
  if (size < 0 || size > Stream->Size() - Stream->Position()) {
    throw EReadError(QStringLiteral("Stream read error"));
  }
  QByteArray storage(size, Qt::Uninitialized);
  Stream->ReadBuffer(storage.data(), size);
  SetObject(std::make_unique<TOleObject>(std::move(storage)), AspectOf(qFromLittleEndian<std::int32_t>(header + 4)));
}

void TCustomOleContainer::SaveToFile(const QString& FileName) {
  TMemoryStream stream;
  SaveToStream(&stream);
  stream.SaveToFile(FileName);
}

void TCustomOleContainer::LoadFromFile(const QString& FileName) {
  TFileStream stream(FileName, fmOpenRead);
  // Set after the file has been opened, so a failed opening changes nothing, and before loading,
  // because a relative link is resolved against it as soon as the object is set.
  documentFolder_ = QFileInfo(FileName).absolutePath();
  LoadFromStream(&stream);
}

void TCustomOleContainer::SaveAsDocument(const QString& FileName) {
  // Writes the bare storage, without the 12-byte header that LoadFromStream expects, so the result
  // is not a file for LoadFromFile.
  TStringStream stream(Object().Storage());
  stream.SaveToFile(FileName);
}

void TCustomOleContainer::DefineProperties(TFiler* Filer) {
  // The last argument has the data written only when there is an object; SaveToStream would throw
  // for an empty container.
  Filer->DefineBinaryProperty(
      QStringLiteral("Data"), [this](TStream* Stream) { ReadData(Stream); },
      [this](TStream* Stream) { WriteData(Stream); }, object_ != nullptr);
}

void TCustomOleContainer::ReadData(TStream* Stream) { LoadFromStream(Stream); }

void TCustomOleContainer::WriteData(TStream* Stream) { SaveToStream(Stream); }

}  // namespace qel
