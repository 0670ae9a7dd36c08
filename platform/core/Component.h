#pragma once
// The object model every component builds on: TObject (class name), TPersistent (the Assign
// chain) and TComponent (ownership, names, notifications and the component state).
//
// Ownership: a component created with an owner is freed by that owner. Components are created
// with `new TSomething(owner)`; deleting one directly is fine too, it leaves its owner first.
//
// What happens when a component is destroyed, in this order:
//   1. Destroying(): csDestroying is set on it and on everything it owns (recursively).
//   2. Every component registered through FreeNotification receives
//      Notification(this, opRemove), the most recently registered first.
//   3. Its owned components are freed, the last inserted first. Before being freed, an owned
//      component that takes part in free notifications is removed with RemoveComponent, so the
//      owner and its components hear Notification(child, opRemove); the others are detached
//      silently.
//   4. It leaves its own owner through RemoveComponent: the owner and the owner's other
//      components receive Notification(this, opRemove).
// C++ destroys a derived class before ~TComponent runs, so a derived destructor whose owned
// components call back into it starts with Destroying() and DestroyComponents().
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qel {

class TFiler;

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The class name without namespace, e.g. "TStringList".
  QString ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
 public:
  // Copies Source into this object. The base asks Source to do it (AssignTo); when no class in
  // the chain knows how, raises EConvertError "Cannot assign a <Source> to a <this>".
  virtual void Assign(const TPersistent* Source);
  // Defines the binary properties the object streams with a form (platform/core/Filer.h);
  // an override defines its own after the inherited ones.
  virtual void DefineProperties(TFiler*) {}

 protected:
  // Copies this object into Dest; the base raises Dest's AssignError.
  virtual void AssignTo(TPersistent* Dest) const;
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

// The component state; the values are bit positions in TComponentState.
enum TComponentStateItem {
  csLoading = 0,
  csReading = 1,
  csWriting = 2,
  csDestroying = 3,
  csDesigning = 4,
  csAncestor = 5,
  csUpdating = 6,
  csFixups = 7,
  csFreeNotification = 8,
  csInline = 9,
  csDesignInstance = 10,
};

class TComponentState {
 public:
  constexpr TComponentState() = default;
  constexpr TComponentState(std::initializer_list<TComponentStateItem> items) {
    for (auto item : items) Include(item);
  }
  constexpr bool Contains(TComponentStateItem item) const { return (bits_ >> item) & 1u; }
  constexpr void Include(TComponentStateItem item) { bits_ |= 1u << item; }
  constexpr void Exclude(TComponentStateItem item) { bits_ &= ~(1u << item); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint32_t Bits() const { return bits_; }
  friend constexpr bool operator==(TComponentState, TComponentState) = default;

 private:
  std::uint32_t bits_ = 0;
};

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const QString& Name() const { return name_; }
  // Raises EComponentError when NewName is not an identifier or a sibling already has it.
  virtual void SetName(const QString& NewName);
  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t Value) { tag_ = Value; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Raises EListError for an index outside 0..ComponentCount-1.
  TComponent* Components(int Index) const;
  // The position of this component in its owner's list, -1 without owner.
  int ComponentIndex() const;
  // Case-insensitive; nullptr for an empty name or none found.
  TComponent* FindComponent(const QString& AName) const;

  // Takes AComponent from its current owner (if any) and makes this its owner.
  void InsertComponent(TComponent* AComponent);
  // Gives up ownership without freeing; raises EComponentError when not owned by this.
  void RemoveComponent(TComponent* AComponent);
  // Frees the owned components, the last inserted first.
  void DestroyComponents();

  // AComponent will receive Notification(this, opRemove) when this is destroyed, and this
  // will when AComponent is (registration goes both ways).
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  const TComponentState& ComponentState() const { return state_; }
  // csDestroying on this and on everything it owns.
  void Destroying();
  // csDesigning on or off, on this and on everything it owns.
  void SetDesigning(bool Value);
  // csLoading is set by Loading() while the component's properties are being read, and
  // cleared by Loaded() once they all are.
  virtual void Loading();
  virtual void Loaded();
  void Updating();
  void Updated();

 protected:
  // Called on insertion and removal of owned components and for free notifications. The base
  // forgets a removed component's free notification and passes the call on to every owned
  // component; overrides clear their references to AComponent and call the base.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  void ValidateRename(TComponent* AComponent, const QString& CurName,
                      const QString& NewName) const;

 private:
  void Detach(TComponent* AComponent);
  // The removal of a component that is being freed: Target hears of it, and an exception from
  // its Notification is reported rather than raised, since freeing cannot stop half-way.
  static void NotifyFreed(TComponent* Target, TComponent* AComponent) noexcept;
  void RemoveFreed(TComponent* AComponent) noexcept;
  void ForgetFreeNotification(TComponent* AComponent);

  TComponent* owner_ = nullptr;
  QString name_;
  std::intptr_t tag_ = 0;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  TComponentState state_;
};

// Reports the exception being handled, from inside a catch handler, where it cannot be raised
// any further: out of a destructor or into Qt's event loop. The windowing layer routes it to its
// application; until it does, the text goes to the warning log. Never raises.
void ApplicationHandleException(TObject* Sender) noexcept;
void SetApplicationHandleException(std::function<void(TObject* Sender)> Handler);

// True when Name can name a component: a letter or '_' followed by letters, digits or '_'.
bool IsValidIdent(const QString& Name);

}  // namespace qel
