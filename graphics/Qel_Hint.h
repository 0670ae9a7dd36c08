#pragma once
// Balloon hints: TVumiHint shows a hint as a balloon (a rounded body with a tail pointing at a
// screen point) or as a plain rectangle, with an optional title line and icon; TQelHint, put
// on the application's main form, makes TVumiHint the application's hint window and sets the
// look of every balloon hint.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/drawing/Bitmap.h"
#include "platform/windows/HintWindow.h"

namespace qel {

enum THintDirection : std::uint8_t { hdUpLeft, hdUpRight, hdDownLeft, hdDownRight };
enum THintStyle : std::uint8_t { hsNormal, hsVumiHint, hsAuto };
enum TVAlignMent : std::uint8_t { vtaTopJustify, vtaBottomJustify, vtaCenter };

// Posted by a hint to itself: start the hide loop (WParam: the hide pause in ms).
constexpr UINT WM_HINTNOTIFY = WM_USER + 101;

class TQelHint;

class TVumiHint : public THintWindow {
 public:
  explicit TVumiHint(TComponent* AOwner);
  ~TVumiHint() override;

  // The framework's entry: shows Hint at the mouse cursor without a hide loop.
  void ActivateHint(const TRect& Rect, const QString& Hint) override;
  // Shows Text for the screen point P. With a HidePause above 0 the hint hides itself after
  // that many ms, or as soon as the user presses a key or a button, turns the wheel, or moves
  // the mouse onto another control than the one under P.
  void ActivateHintPos(const QString& Text, TPoint P, int HidePause);
  void CancelHint() { StopTimer(); }
  // Hides the window; a running hide loop still ends on its own.
  void StopTimer();
  // Fixes the preferred direction; the settings component's direction is ignored from then on.
  void SetDirection(THintDirection Value);
  THintDirection Direction() const { return direction_; }
  TBitmap* Graphic() const { return graphic_.get(); }
  void SetGraphic(TBitmap* Value);
  // The rendered hint (the window's pixels), or nullptr before the first show.
  TBitmap* Rendering() const { return bitmap_.get(); }
  // The settings component of the last show.
  TQelHint* Settings() const { return settings_; }
  bool LoopRunning() const { return watcher_ != 0; }

  // The first TQelHint among the components of the application's main form.
  static TQelHint* FindQelHint();
  THintDirection GetHintDirection(const TRect& WorkArea, int W, int H, TPoint P, bool Balloon) const;
  static TRect GetTextRect(TCanvas* Canvas, const QString& Text, const TRect& Area, TAlignment Alignment,
                           TVAlignMent VAlignment);
  void DrawHintText(TCanvas* Canvas, const TRect& R, const QString& Text, bool Balloon);

  TNotifyEvent OnHide;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;

 private:
  struct Shape {
    TRect Body;
    TRect Window;
    TPoint Tail[3];
  };
  void GraphicChange(TObject* Sender);
  TSize MeasureBody(TCanvas* Canvas, const QStringList& Lines) const;
  Shape Place(TPoint P, int W, int H, bool Balloon);
  void PaintShape(TCanvas* Canvas, const Shape& S, bool Balloon);
  void HintNotify(int HidePause);
  void WatchMessage(HWND Wnd, const TMessage& Message);
  void EndLoop(bool FireHide);
  int GraphicWidth() const;
  int GraphicHeight() const;

  std::unique_ptr<TBitmap> bitmap_;
  TQelHint* settings_ = nullptr;
  THintDirection direction_ = hdUpLeft;
  bool directionChosen_ = false;
  std::unique_ptr<TBitmap> graphic_;
  bool changing_ = false;
  TAlignment alignment_ = taLeftJustify;
  THintStyle style_ = hsAuto;
  QString text_;
  std::optional<TPoint> pendingPoint_;
  int watcher_ = 0;
  TControl* loopControl_ = nullptr;
};

using TOwnerDraw = std::function<void(TQelHint* QelHint, TCanvas* Canvas, TRect Rect, const QString& Text)>;
using TMeasureRect = std::function<void(TQelHint* QelHint, TRect& Rect, const QString& Text)>;
using TBeforeHintEvent = std::function<void(TQelHint* QelHint, TRect Rect, const QString& Text)>;

class TQelHint : public TComponent {
 public:
  explicit TQelHint(TComponent* AOwner);
  ~TQelHint() override;

  TFont* Font() const { return font_.get(); }
  // Takes the font and passes it on to the application's hint window at once.
  void SetFont(const TFont* Value);
  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor Value) { backColor_ = Value; }
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value) { borderColor_ = Value; }
  THintDirection Direction() const { return direction_; }
  void SetDirection(THintDirection Value) { direction_ = Value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value) { alignment_ = Value; }
  const QString& Title() const { return title_; }
  void SetTitle(const QString& Value) { title_ = Value; }
  TBitmap* Graphic() const { return graphic_.get(); }
  void SetGraphic(TBitmap* Value) { graphic_->Assign(Value); }
  THintStyle HintStyle() const { return hintStyle_; }
  void SetHintStyle(THintStyle Value) { hintStyle_ = Value; }

  // Gives the application's hint window (the first TVumiHint the application owns) this font.
  void UpdateFont();
  void Loaded() override;

  TOwnerDraw OnOwnerDraw;
  TMeasureRect OnMeasureRect;
  TBeforeHintEvent OnBeforeHint;

 private:
  void InstallHintWindow();
  void RecreateHintWindow();
  void FontChanged(TObject* Sender);

  std::unique_ptr<TFont> font_;
  TColor backColor_ = clInfoBk;
  TColor borderColor_ = clBlack;
  THintDirection direction_ = hdDownRight;
  TAlignment alignment_ = taLeftJustify;
  QString title_;
  std::unique_ptr<TBitmap> graphic_;
  THintStyle hintStyle_ = hsNormal;
  bool graphicChanging_ = false;
};

}  // namespace qel
