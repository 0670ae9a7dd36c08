/*
 * Implements the component tree, in which an owner deletes what it owns, and the notices that let
 * other components drop their pointers to one that is going away. Links made by FreeNotification
 * run both ways; a dying component tells its watchers, destroys its own components and then leaves
 * its owner. Removal travels through Notification, which passes it down to the owned components.
 * Exceptions raised by notices during destruction end in ApplicationHandleException, which hands
 * them to the installed handler or the log. The class name and assignment support of the base
 * classes is here as well.
 */
#include "platform/core/Component.h"

#include <QtDebug>
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/Exceptions.h"

namespace qel {

namespace {

// "qel::TStringList" -> "TStringList"; template arguments are kept as they are.
QString WithoutNamespace(const QString& name) {
  // The search for the scope starts at the '<', so a "::" among the template arguments is not
  // taken: "qel::TList<qel::TItem>" becomes "TList<qel::TItem>". Without a '<' the start is -1,
  // which searches from the end.
  const int templateStart = name.indexOf(u'<');
  const int scope = name.lastIndexOf(QStringLiteral("::"), templateStart);
  return scope < 0 ? name : name.mid(scope + 2);
}

void EraseFirst(std::vector<TComponent*>& list, TComponent* item) {
  const auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// A local static is built on first use, so a handler can be installed even while other globals are
// being initialised.
std::function<void(TObject*)>& ExceptionHandler() {
  static std::function<void(TObject*)> handler;
  return handler;
}

// The bare throw raises the exception now being handled again to learn its type. Call this only
// inside a catch block; with no current exception the program would terminate.
void LogCurrentException() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    qWarning("Unhandled exception: %s", e.what());
  } catch (...) {
    qWarning("Unhandled exception of unknown type");
  }
}

}  // namespace

// Must be called from a catch block, as the handler and the log both work on the current
// exception. If the handler throws, its exception ends with the inner catch and the original is
// current again.
void ApplicationHandleException(TObject* Sender) noexcept {
  try {
    if (ExceptionHandler()) {
      ExceptionHandler()(Sender);
      return;
    }
  } catch (...) {
    // The handler failed itself; the original exception still goes to the log.
  }
  LogCurrentException();
}

void SetApplicationHandleException(std::function<void(TObject* Sender)> Handler) {
  ExceptionHandler() = std::move(Handler);
}

// Uses the dynamic type, so a derived object gives its own name; while a constructor or destructor
// runs, it is the class of that constructor or destructor. The demangled text is allocated with
// malloc and hence released with free.
QString TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return WithoutNamespace(QString::fromUtf8(status == 0 ? demangled.get() : mangled));
}

// ---------------------------------------------------------------------------------------------

void TPersistent::Assign(const TPersistent* Source) {
  if (Source == nullptr) AssignError(nullptr);
  Source->AssignTo(this);
}

// Reached when the source class has no conversion for Dest. The error is raised on Dest so that
// the message names this object as the source and Dest as the target.
void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  const QString sourceName = Source ? Source->ClassName() : QStringLiteral("nil");
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

// ---------------------------------------------------------------------------------------------

bool IsValidIdent(const QString& Name) {
  if (Name.isEmpty()) return false;
  const auto isAsciiLetter = [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
  };
  if (!isAsciiLetter(Name[0])) return false;
  return std::all_of(Name.begin(), Name.end(), [&](QChar c) {
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
  });
}

TComponent::TComponent(TComponent* AOwner) {
  // The owner's opInsert notice arrives while only the TComponent part of this object exists, so a
  // handler must not use it as its derived class yet.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Take the list first: each notified component forgets this one through
  // RemoveFreeNotification, which would otherwise change the list under the loop.
  const std::vector<TComponent*> notifies = std::move(freeNotifies_);
  freeNotifies_.clear();
  for (auto it = notifies.rbegin(); it != notifies.rend(); ++it) {
    NotifyFreed(*it, this);
    // An override that skipped the base, or raised, must still not keep a dangling pointer.
    (*it)->ForgetFreeNotification(this);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveFreed(this);
}

// Runs during destruction, where an escaping exception would end the program; it is reported
// instead and the clean-up goes on.
void TComponent::NotifyFreed(TComponent* Target, TComponent* AComponent) noexcept {
  try {
    Target->Notification(AComponent, opRemove);
  } catch (...) {
    ApplicationHandleException(AComponent);
  }
}

// Unlike RemoveComponent, this detaches even when the notice raised.
void TComponent::RemoveFreed(TComponent* AComponent) noexcept {
  NotifyFreed(this, AComponent);
  Detach(AComponent);
}

void TComponent::SetName(const QString& NewName) {
  if (name_ == NewName) return;
  ValidateRename(this, name_, NewName);
  name_ = NewName;
}

// SetName asks the component itself, so the names to compare are its owner's; InsertComponent asks
// the new owner, which then searches its own list. A change of case only, "Edit1" to "EDIT1",
// skips the search for duplicates.
void TComponent::ValidateRename(TComponent* AComponent, const QString& CurName,
                                const QString& NewName) const {
  if (AComponent == this && !NewName.isEmpty() && !IsValidIdent(NewName))
    throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
  if (NewName.isEmpty() || CurName.compare(NewName, Qt::CaseInsensitive) == 0) return;
  // A component's name must be unique among its owner's components.
  const TComponent* scope = AComponent == this ? owner_ : this;
  if (scope == nullptr) return;
  TComponent* existing = scope->FindComponent(NewName);
  if (existing && existing != AComponent)
    throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return components_[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& siblings = owner_->components_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

TComponent* TComponent::FindComponent(const QString& AName) const {
  if (AName.isEmpty()) return nullptr;
  for (TComponent* child : components_)
    if (child->name_.compare(AName, Qt::CaseInsensitive) == 0) return child;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent->owner_ == this) return;
  // Checked before the old owner lets go, so a name clash leaves the component where it was.
  ValidateRename(AComponent, QString(), AComponent->name_);
  if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
  components_.push_back(AComponent);
  AComponent->owner_ = this;
  if (state_.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent->owner_ != this)
    throw EComponentError(
        QStringLiteral("%1 is not owned by %2").arg(AComponent->ClassName(), ClassName()));
  // Sent while the component is still listed and owned, so it receives the notice itself too.
  Notification(AComponent, opRemove);
  Detach(AComponent);
}

void TComponent::Detach(TComponent* AComponent) {
  EraseFirst(components_, AComponent);
  AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  // The list is read afresh on each pass, since deleting one component may remove others. Both
  // branches below clear owner_ before the delete, so the child's destructor does not call back
  // into this owner.
  while (!components_.empty()) {
    TComponent* child = components_.back();
    // Components that other components watch announce their removal to the owner and the
    // siblings; the rest leave quietly, which keeps freeing a large owner linear.
    if (child->state_.Contains(csFreeNotification))
      RemoveFreed(child);
    else
      Detach(child);
    delete child;
  }
}

// Each side records the other, so whichever is destroyed first tells the survivor. Repeated calls
// add no second entry.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end())
    freeNotifies_.push_back(AComponent);
  auto& theirs = AComponent->freeNotifies_;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
  state_.Include(csFreeNotification);
  AComponent->state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  ForgetFreeNotification(AComponent);
  AComponent->ForgetFreeNotification(this);
}

void TComponent::ForgetFreeNotification(TComponent* AComponent) {
  EraseFirst(freeNotifies_, AComponent);
  // csFreeNotification stands for a list that is not empty; DestroyComponents relies on it to
  // choose between announcing and leaving quietly.
  if (freeNotifies_.empty()) state_.Exclude(csFreeNotification);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Cuts the link in both directions, so overrides should call this base version.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Walk down by index: a notified component may free or remove components of this list.
  int i = ComponentCount() - 1;
  while (i >= 0) {
    components_[static_cast<size_t>(i)]->Notification(AComponent, Operation);
    // Continues below i but never past the new end: if a handler at index 4 of 5 frees three
    // components, two are left and the next index is 1.
    i = std::min(i - 1, ComponentCount() - 1);
  }
}

// Marks the whole subtree before any of it is destroyed. The early return makes the later call
// from each child's own destructor cheap.
void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* child : components_) child->Destroying();
}

void TComponent::SetDesigning(bool Value) {
  if (Value)
    state_.Include(csDesigning);
  else
    state_.Exclude(csDesigning);
  for (TComponent* child : components_) child->SetDesigning(Value);
}

// Loading and Updating flag this component alone, not the ones it owns. They are flags, not
// counts: one Updated ends any number of Updating calls.
void TComponent::Loading() { state_.Include(csLoading); }

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::Updating() { state_.Include(csUpdating); }

void TComponent::Updated() { state_.Exclude(csUpdating); }

}  // namespace qel
