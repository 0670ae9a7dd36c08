/*
 * Makes a TVumiHint and later casts the base pointer back unchecked, so showing and cancelling
 * need a window that really is one.
 */
#include "grid/view/CellHintBalloon.h"

#include "graphics/Qel_Hint.h"

namespace qel {

THintWindow* CreateCellHintBalloon(TComponent* Owner) { return new TVumiHint(Owner); }

void ShowCellHintBalloon(THintWindow* Balloon, const QString& Text, TPoint P, int HidePause) {
  static_cast<TVumiHint*>(Balloon)->ActivateHintPos(Text, P, HidePause);
}

void CancelCellHintBalloon(THintWindow* Balloon) { static_cast<TVumiHint*>(Balloon)->CancelHint(); }

}  // namespace qel
