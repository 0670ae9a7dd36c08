#include "platform/core/Component.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/core/Exceptions.h"

using namespace qel;

namespace {

// Writes what happens to it into a shared log: the notifications it hears and its
// destruction, marked when csDestroying was already set (by its owner) at that point.
class TRecorder : public TComponent {
 public:
  // Named before it joins its owner, so that the insertion is logged with its name.
  TRecorder(TComponent* owner, const QString& name, QStringList& log, bool passOn = true)
      : TComponent(nullptr), log_(log), passOn_(passOn) {
    SetName(name);
    if (owner) owner->InsertComponent(this);
  }
  ~TRecorder() override {
    log_ << Name() + (ComponentState().Contains(csDestroying) ? " freed (destroying)" : " freed");
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    log_ << QStringLiteral("%1 hears %2 %3")
                .arg(Name(), Operation == opInsert ? "insert" : "remove", AComponent->Name());
    if (passOn_) TComponent::Notification(AComponent, Operation);
  }

 private:
  QStringList& log_;
  bool passOn_;
};

}  // namespace

TEST(TComponent, OwnerFreesItsComponentsLastInsertedFirst) {
  QStringList log;
  auto* owner = new TRecorder(nullptr, "Owner", log);
  auto* a = new TRecorder(owner, "A", log);
  new TRecorder(owner, "B", log);
  new TRecorder(a, "A1", log);
  EXPECT_EQ(log, QStringList({"Owner hears insert A", "A hears insert A",  // a component hears
                              "Owner hears insert B", "B hears insert B",  // its own insertion
                              "A hears insert B", "A hears insert A1", "A1 hears insert A1"}));
  log.clear();
  delete owner;
  // C++ runs the derived destructor first; the owned components go after, the last first,
  // already marked as being destroyed.
  EXPECT_EQ(log, QStringList({"Owner freed", "B freed (destroying)", "A freed (destroying)",
                              "A1 freed (destroying)"}));
}

TEST(TComponent, FreeingAComponentTellsItsOwnerAndSiblings) {
  QStringList log;
  TRecorder owner(nullptr, "Owner", log);
  new TRecorder(&owner, "A", log);
  auto* b = new TRecorder(&owner, "B", log);
  new TRecorder(&owner, "C", log);
  log.clear();
  delete b;
  // The owner is told first, then its components, the last one first (B itself as the
  // base class it has become by then, which logs nothing).
  EXPECT_EQ(log, QStringList({"B freed", "Owner hears remove B", "C hears remove B",
                              "A hears remove B"}));
  EXPECT_EQ(owner.ComponentCount(), 2);
  EXPECT_EQ(owner.FindComponent("b"), nullptr);
}

TEST(TComponent, FreeNotificationOrderDuringDestruction) {
  QStringList log;
  TRecorder watcher1(nullptr, "W1", log);
  TRecorder watcher2(nullptr, "W2", log);
  auto* owner = new TRecorder(nullptr, "Owner", log);
  auto* child = new TRecorder(owner, "Child", log);
  owner->FreeNotification(&watcher1);
  owner->FreeNotification(&watcher2);
  child->FreeNotification(&watcher1);
  log.clear();
  delete owner;
  // Watchers of the owner (the latest first), then the children: the watched child leaves
  // through RemoveComponent, so the owner's components (the child too) hear it; then its own
  // watchers hear that it is gone.
  EXPECT_EQ(log, QStringList({"Owner freed", "W2 hears remove Owner", "W1 hears remove Owner",
                              "Child hears remove Child", "Child freed (destroying)",
                              "W1 hears remove Child"}));
  EXPECT_FALSE(watcher1.ComponentState().Contains(csFreeNotification));
}

TEST(TComponent, WatcherThatSkipsTheBaseNotificationIsStillForgotten) {
  QStringList log;
  TRecorder careless(nullptr, "Careless", log, /*passOn=*/false);
  auto* watched = new TRecorder(nullptr, "Watched", log);
  watched->FreeNotification(&careless);
  EXPECT_TRUE(careless.ComponentState().Contains(csFreeNotification));
  delete watched;
  // Otherwise Careless would notify a freed component when it goes.
  EXPECT_FALSE(careless.ComponentState().Contains(csFreeNotification));
  EXPECT_EQ(log.last(), "Careless hears remove Watched");
}

TEST(TComponent, NotificationsThatRaiseWhileAComponentIsFreedAreReportedAndTheFreeingCompletes) {
  // Hears removals and refuses each one with an exception.
  class TRefuser : public TComponent {
   public:
    using TComponent::TComponent;

   protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
      TComponent::Notification(AComponent, Operation);
      if (Operation == opRemove) throw EInvalidOperation("refused " + AComponent->Name());
    }
  };
  QStringList reported;
  SetApplicationHandleException([&](TObject*) {
    try {
      throw;
    } catch (const EQelError& e) {
      reported << e.Message();
    }
  });
  TRefuser top(nullptr);
  TRefuser watcher(nullptr);
  QStringList log;
  TRecorder calm(nullptr, "Calm", log);
  auto* owner = new TRecorder(&top, "Owner", log);
  auto* child = new TRecorder(owner, "Child", log);
  new TRefuser(owner);
  owner->FreeNotification(&watcher);
  owner->FreeNotification(&calm);
  child->FreeNotification(&watcher);
  log.clear();
  delete owner;
  SetApplicationHandleException(nullptr);
  // The watchers are told and forget the owner, and the owner leaves its own owner, whatever
  // each notification raised.
  EXPECT_TRUE(log.contains("Calm hears remove Owner"));
  EXPECT_EQ(top.ComponentCount(), 0);
  EXPECT_FALSE(watcher.ComponentState().Contains(csFreeNotification));
  EXPECT_FALSE(calm.ComponentState().Contains(csFreeNotification));
  EXPECT_EQ(reported, QStringList({"refused Owner", "refused Child", "refused Owner"}));
}

TEST(TComponent, NamesAreUniqueIdentifiersAmongSiblings) {
  TComponent owner(nullptr);
  auto* grid = new TComponent(&owner);
  grid->SetName("Grid1");
  auto* other = new TComponent(&owner);
  try {
    other->SetName("GRID1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named GRID1 already exists");
  }
  for (const char* bad : {"1abc", "a b", "ä", "x-y"})
    EXPECT_THROW(other->SetName(bad), EComponentError) << bad;
  other->SetName("_Grid2");
  grid->SetName("grid1");  // a component may change the case of its own name
  EXPECT_EQ(owner.FindComponent("GRID2"), nullptr);
  EXPECT_EQ(owner.FindComponent("_grid2"), other);
  EXPECT_EQ(owner.FindComponent(""), nullptr);

  TComponent elsewhere(nullptr);
  auto* clash = new TComponent(&elsewhere);
  clash->SetName("Grid1");
  EXPECT_THROW(owner.InsertComponent(clash), EComponentError);
  EXPECT_EQ(clash->Owner(), &elsewhere);
}

TEST(TComponent, ComponentsMoveBetweenOwners) {
  TComponent first(nullptr), second(nullptr);
  auto* a = new TComponent(&first);
  auto* b = new TComponent(&first);
  second.InsertComponent(a);
  EXPECT_EQ(first.ComponentCount(), 1);
  EXPECT_EQ(first.Components(0), b);
  EXPECT_EQ(second.Components(0), a);
  EXPECT_EQ(a->Owner(), &second);
  EXPECT_EQ(a->ComponentIndex(), 0);
  EXPECT_THROW(second.Components(1), EListError);
  EXPECT_THROW(first.RemoveComponent(a), EComponentError);
  second.RemoveComponent(a);
  EXPECT_EQ(a->Owner(), nullptr);
  delete a;
}

TEST(TComponent, StateBitsAndTheirPropagation) {
  struct Case {
    TComponentStateItem item;
    std::uint32_t bits;
  };
  const Case cases[] = {{csLoading, 0x01},   {csReading, 0x02},  {csWriting, 0x04},
                        {csDestroying, 0x08}, {csDesigning, 0x10}, {csUpdating, 0x40}};
  for (const auto& c : cases) EXPECT_EQ(TComponentState({c.item}).Bits(), c.bits);

  TComponent form(nullptr);
  auto* existing = new TComponent(&form);
  form.SetDesigning(true);
  auto* added = new TComponent(&form);
  EXPECT_TRUE(existing->ComponentState().Contains(csDesigning));
  EXPECT_TRUE(added->ComponentState().Contains(csDesigning));
  form.SetDesigning(false);
  EXPECT_FALSE(added->ComponentState().Contains(csDesigning));

  form.Loading();
  EXPECT_TRUE(form.ComponentState().Contains(csLoading));
  form.Loaded();
  EXPECT_TRUE(form.ComponentState().Empty());
}

namespace {

class TPaper : public TPersistent {
 public:
  int width = 0;
  void Assign(const TPersistent* Source) override {
    if (auto* paper = dynamic_cast<const TPaper*>(Source)) {
      width = paper->width;
      return;
    }
    TPersistent::Assign(Source);
  }
};

// Knows how to copy itself into a TPaper, which does not know it.
class TTemplate : public TPersistent {
 public:
  int width = 210;

 protected:
  void AssignTo(TPersistent* Dest) const override {
    if (auto* paper = dynamic_cast<TPaper*>(Dest)) {
      paper->width = width;
      return;
    }
    TPersistent::AssignTo(Dest);
  }
};

class TInk : public TPersistent {};

}  // namespace

TEST(TPersistent, AssignAsksTheSourceThenFails) {
  TPaper paper;
  TTemplate a4;
  paper.Assign(&a4);
  EXPECT_EQ(paper.width, 210);

  struct Case {
    const TPersistent* source;
    TPersistent* dest;
    QString message;
  };
  TInk ink;
  const Case cases[] = {
      {&ink, &paper, "Cannot assign a TInk to a TPaper"},
      {nullptr, &paper, "Cannot assign a nil to a TPaper"},
      {&paper, &a4, "Cannot assign a TPaper to a TTemplate"},
  };
  for (const auto& c : cases) {
    try {
      c.dest->Assign(c.source);
      ADD_FAILURE() << c.message.toStdString();
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(paper.width, 210);
}
