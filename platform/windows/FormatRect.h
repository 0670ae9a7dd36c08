#pragma once
// The formatting rectangle of the edit controls: the rectangle their text is laid out in.
#include <functional>
#include <optional>

#include "platform/core/Geometry.h"
#include "platform/windows/Messages.h"

namespace qel {

// Answers EM_GETRECT with the rectangle in use, and keeps in Set the rectangle EM_SETRECT or
// EM_SETRECTNP gives (none, for a null pointer: the control's own default comes back). True when
// the message set it: each kind of edit then lays out and repaints as its text needs.
inline bool AnswerFormatRect(TMessage& Message, std::optional<TRect>& Set, const std::function<TRect()>& InUse) {
  if (Message.Msg == EM_GETRECT) {
    *reinterpret_cast<TRect*>(Message.LParam) = InUse();
    return false;
  }
  Set.reset();
  if (Message.LParam) Set = *reinterpret_cast<const TRect*>(Message.LParam);
  return true;
}

}  // namespace qel
