#include "grid/documents/QelOleCtnrs.h"

#include <QtEndian>
#include <algorithm>

#include "foundation/QelConsts.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Regions.h"
#include "platform/windows/Forms.h"

namespace qel {

namespace {

const QString SInvalidStreamFormat = QStringLiteral("Invalid stream format");
constexpr int HatchSpacing = 4;

[[noreturn]] void EmptyContainer() { throw EOleError(LoadResString(SEmptyContainer)); }

// The aspect a header names: the icon for 4, else the content (an old-form header holds the
// control's right and bottom edges there).
std::uint32_t AspectOf(std::int32_t Stored) {
  return Stored == static_cast<std::int32_t>(DVASPECT_ICON) ? DVASPECT_ICON : DVASPECT_CONTENT;
}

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
  const std::vector<TCustomOleContainer*> registered = containers_;
  for (auto it = registered.rbegin(); it != registered.rend(); ++it) (*it)->DestroyObject();
}

TCustomOleContainer::TCustomOleContainer(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csClickEvents, csSetCaption, csOpaque, csDoubleClicks});
  SetBounds(Left(), Top(), 121, 121);
  SetParentColor(false);
  SetTabStop(true);
}

TCustomOleContainer::~TCustomOleContainer() {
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

void TCustomOleContainer::SetObject(std::unique_ptr<TOleObject> Object, std::uint32_t Aspect) {
  DestroyObject();
  object_ = std::move(Object);
  drawAspect_ = Aspect;
  InitObject();
  UpdateView();
}

void TCustomOleContainer::InitObject() {
  if (!frame_) frame_ = std::make_unique<TNewOleForm>(this);
  frame_->AddContainer(this);
  Changed();
}

void TCustomOleContainer::DestroyObject() {
  if (object_) {
    object_.reset();
    open_ = false;
    Invalidate();
    Changed();
  }
  if (frame_) frame_->RemoveContainer(this);
}

void TCustomOleContainer::UpdateView() {
  extentPixels_ = ToPixels(object_->Extent(drawAspect_));
  AdjustBounds();
  Invalidate();
  Changed();
}

void TCustomOleContainer::Changed() {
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
  Aspect = drawAspect_;
  TSize size = extentPixels_;
  if (Aspect == DVASPECT_CONTENT && sizeMode_ == smScale) {
    if (size.cx <= 0 || size.cy <= 0) {
      // Nothing to keep the proportions of: the icon stands in for the object.
      Aspect = DVASPECT_ICON;
      size = ToPixels(object_->Extent(DVASPECT_ICON));
    } else if (static_cast<std::int64_t>(size.cx) * Inner.Height() >
               static_cast<std::int64_t>(size.cy) * Inner.Width()) {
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
  if (borderStyle_ != bsNone) DrawEdge(&canvas, inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (Ctl3D() ? 0 : BF_MONO));
  if (object_) {
    std::uint32_t aspect = DVASPECT_CONTENT;
    const TRect rect = ObjectRect(inner, aspect);
    TRegion clip;
    const bool clipped = canvas.GetClipRgn(clip) == 1;
    if (aspect == drawAspect_ && sizeMode_ == smClip) canvas.IntersectClipRect(inner);
    object_->Draw(canvas, rect, aspect);
    if (open_) DrawOpenHatching(canvas, rect);
    canvas.SelectClipRgn(clipped ? &clip : nullptr);
  }
  if (Focused()) {
    canvas.Pen().SetStyle(psDot);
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
  Canvas.IntersectClipRect(Rect);
  Canvas.Pen().SetColor(clBlack);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetMode(pmCopy);
  const int h = Rect.Height();
  for (int x = Rect.Left - h; x < Rect.Right; x += HatchSpacing) {
    Canvas.MoveTo(x, Rect.Top);
    Canvas.LineTo(x + h, Rect.Bottom);
  }
}

void TCustomOleContainer::SaveToStream(TStream* Stream) {
  if (!object_) EmptyContainer();
  modified_ = false;
  char header[12];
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
  DestroyObject();
  char header[12];
  Stream->ReadBuffer(header, sizeof header);
  if (qFromLittleEndian<std::int32_t>(header) != OleStreamSignature && !oldStreamFormat_) {
    throw EOleError(SInvalidStreamFormat);
  }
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
  LoadFromStream(&stream);
}

void TCustomOleContainer::SaveAsDocument(const QString& FileName) {
  TStringStream stream(Object().Storage());
  stream.SaveToFile(FileName);
}

void TCustomOleContainer::DefineProperties(TFiler* Filer) {
  Filer->DefineBinaryProperty(
      QStringLiteral("Data"), [this](TStream* Stream) { ReadData(Stream); },
      [this](TStream* Stream) { WriteData(Stream); }, object_ != nullptr);
}

void TCustomOleContainer::ReadData(TStream* Stream) { LoadFromStream(Stream); }

void TCustomOleContainer::WriteData(TStream* Stream) { SaveToStream(Stream); }

}  // namespace qel
