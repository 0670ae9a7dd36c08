// The check-tree view.
#include "platform/controls/ComCtrls.h"

namespace qel {

namespace {
constexpr int BoxLeft = 2;
constexpr int BoxSide = 13;
constexpr int TextLeft = BoxLeft + BoxSide + 4;
// A node's check lives in its item's object slot, so that it goes wherever the item goes:
// this mark for checked, nothing for unchecked.
char CheckedMark;
}  // namespace

TCheckTreeView::TCheckTreeView(TComponent* AOwner) : TCustomListBox(AOwner) { SetStyle(lbOwnerDrawFixed); }

int TCheckTreeView::AddNode(const QString& Text) { return Items()->AddObject(Text, nullptr); }

bool TCheckTreeView::Checked(int Node) const { return Items()->Objects(Node) == &CheckedMark; }

void TCheckTreeView::SetChecked(int Node, bool Value) {
  if (Checked(Node) == Value) return;
  Items()->SetObjects(Node, Value ? &CheckedMark : nullptr);
  Invalidate();
  if (OnToggleNode) OnToggleNode(this, Node);
}

void TCheckTreeView::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas* canvas = Canvas();
  // The selection marks the node's text; the box stays on the list's colour.
  const TColor textBack = canvas->Brush().Color();
  canvas->Brush().SetColor(Color());
  canvas->FillRect(TRect(Rect.Left, Rect.Top, Rect.Left + TextLeft - 1, Rect.Bottom));
  const TRect box = Bounds(Rect.Left + BoxLeft, Rect.Top + (Rect.Height() - BoxSide) / 2, BoxSide, BoxSide);
  DrawFrameControl(canvas, box, DFC_BUTTON,
                   DFCS_BUTTONCHECK | (Checked(Index) ? DFCS_CHECKED : 0) | (State.Contains(odDisabled) ? DFCS_INACTIVE : 0));
  canvas->Brush().SetColor(textBack);
  const TRect text(Rect.Left + TextLeft - 1, Rect.Top, Rect.Right, Rect.Bottom);
  canvas->FillRect(text);
  const QString caption = Items()->Strings(Index);
  canvas->TextOut(text.Left + 1, text.Top + (text.Height() - canvas->TextHeight(caption)) / 2, caption);
}

void TCheckTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomListBox::MouseDown(Button, Shift, X, Y);
  const int node = ItemAtPos({X, Y}, true);
  if (Button == mbLeft && node >= 0 && X < ItemRect(node).Left + BoxLeft + BoxSide) SetChecked(node, !Checked(node));
}

void TCheckTreeView::KeyPress(char16_t& Key) {
  TCustomListBox::KeyPress(Key);
  if (Key != u' ' || ItemIndex() < 0) return;
  Key = 0;
  SetChecked(ItemIndex(), !Checked(ItemIndex()));
}

}  // namespace qel
