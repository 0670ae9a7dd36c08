#include "grid/view/Ledger.h"

#include "graphics/QelUtilsCanvas.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"

namespace qel {

int TLedger::MapX(int X) const { return RoundHalfAwayToInt(X * ScaleX) + DestX; }

namespace {

// The columns walked from the right: the current column's left edge, the rule colours and
// the character output.
class TLedgerWalk {
 public:
  TLedgerWalk(TCanvas* Canvas, const TLedger& Ledger)
      : canvas_(Canvas),
        l_(Ledger),
        x_(Ledger.Right),
        group_(Ledger.Digits),
        special_(Ledger.DecimalSeparatorColor) {}

  // One column further left, and the rule at its left edge.
  void Step() {
    ++count_;
    x_ -= l_.ColumnWidth;
    if (count_ == group_) {
      canvas_->Pen().SetColor(special_);
      group_ = 3;
      count_ = 0;
      special_ = l_.ThousandSeparatorColor;
    } else {
      canvas_->Pen().SetColor(l_.SeparatorColor);
    }
    if (!l_.Rules || l_.MapX(x_) < l_.TextRect.Left) return;
    if (l_.DrawRule) {
      l_.DrawRule(canvas_, x_);
    } else {
      canvas_->MoveTo(l_.MapX(x_), l_.RuleTop);
      canvas_->LineTo(l_.MapX(x_), l_.RuleBottom);
    }
  }
  // Text at Offset ledger units right of the current column's left edge.
  void Write(int Offset, const WideString& Text) {
    CanvasTextRect(canvas_, l_.TextRect, l_.MapX(x_ + Offset), l_.TextTop, Text);
  }
  // Text centred in a column, as the canvas font measures Sample.
  int Centring(const WideString& Sample) const {
    const int width = RoundHalfAwayToInt(canvas_->TextWidth(Sample) / l_.ScaleX);
    return (l_.ColumnWidth - width) / 2 + 1;
  }
  bool LeftOfText() const { return l_.MapX(x_) <= l_.TextRect.Left; }

 private:
  TCanvas* canvas_;
  const TLedger& l_;
  int x_;
  int count_ = 0;
  int group_;
  TColor special_;
};

// The whole columns between the ledger's right edge and the text rectangle's left edge.
int Room(const TLedger& L) {
  int room = 0;
  while (L.MapX(L.Right - (room + 1) * L.ColumnWidth) >= L.TextRect.Left) ++room;
  return room;
}

WideString Glyph(QChar Ch, char PasswordChar, bool Chinese) {
  if (PasswordChar != 0) return QChar(static_cast<unsigned char>(PasswordChar));
  if (Chinese && Ch >= u'0' && Ch <= u'9') return CapitalDigits[Ch.unicode() - u'0'];
  return Ch;
}

void WriteAmount(TLedgerWalk& Walk, const TLedger& L, const WideString& Text, char PasswordChar,
                 bool Chinese) {
  const int offset = Walk.Centring(Chinese ? CapitalDigits[1] : QStringLiteral("9"));
  WideString columns = Text;
  columns.remove(u'.').remove(u',');
  const int room = Room(L);
  if (columns.size() > room) {
    for (int i = 0; i < room; ++i) {
      Walk.Step();
      Walk.Write(offset, QStringLiteral("#"));
    }
    return;
  }
  for (qsizetype i = Text.size() - 1; i >= 0; --i) {
    const QChar ch = Text[i];
    if (ch == u',') continue;
    if (ch == u'.') {
      // Without rules nothing else marks the decimals.
      if (!L.Rules) Walk.Write(-1, PasswordChar != 0 ? Glyph(ch, PasswordChar, false) : WideString(ch));
      continue;
    }
    Walk.Step();
    Walk.Write(offset, Glyph(ch, PasswordChar, Chinese));
  }
  if (!L.Symbol.isEmpty()) {
    Walk.Step();
    Walk.Write(Walk.Centring(L.Symbol), L.Symbol);
  }
}

}  // namespace

void DrawLedger(TCanvas* Canvas, const TLedger& Ledger, const WideString& Text, double Value,
                char PasswordChar, bool Chinese) {
  TLedgerWalk walk(Canvas, Ledger);
  if (Value != 0.0) WriteAmount(walk, Ledger, Text, PasswordChar, Chinese);
  if (!Ledger.Rules) return;
  while (!walk.LeftOfText()) walk.Step();
}

}  // namespace qel
