#pragma once
// The balloon the grid shows cell hints in (a TVumiHint), reached through these calls so that
// the grid's sources need not see the balloon's own enumerations, whose names clash with the
// grid's alignments.
#include <QString>

#include "platform/core/Geometry.h"

namespace qel {

class TComponent;
class THintWindow;

THintWindow* CreateCellHintBalloon(TComponent* Owner);
// Shows Text for the screen point P; it hides itself after HidePause ms or at the user's next
// action.
void ShowCellHintBalloon(THintWindow* Balloon, const QString& Text, TPoint P, int HidePause);
void CancelCellHintBalloon(THintWindow* Balloon);

}  // namespace qel
