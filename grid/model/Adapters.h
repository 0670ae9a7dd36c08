#pragma once
// What the grid's objects share about the hooks an application attaches to them.

namespace qel {

// Tells an application's adapter that its object is going, from the object's destructor: an
// exception the hook raises cannot leave a destructor, so it ends here.
template <typename Adapter>
void DetachWhileGoing(Adapter& Hook) noexcept {
  try {
    Hook.Detach();
  } catch (...) {
    // The object goes all the same.
  }
}

}  // namespace qel
