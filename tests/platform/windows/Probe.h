/*
 * Tests get a control that writes incoming input into a list of short texts, and a visible form
 * that already holds one. Messages pass through Dispatch, which notes some of them itself and
 * hands them to the base class, whose calls to the mouse and key handlers add to the same list, so
 * the entries stand in order of arrival. The painter, onMessage and declinePaint members let a
 * test change the behaviour without a new class.
 */
#pragma once
// A custom control that records what reaches it, and a shown form to put it on.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"

// Readable QStrings in gtest failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace qel::testing {

class Probe : public TCustomControl {
 public:
  explicit Probe(TComponent* owner) : TCustomControl(owner) {}

  std::function<void(TCanvas&)> painter;
  bool declinePaint = false;
  int paints = 0;
  // Counts the WM_PAINT messages, including those that are declined, whereas paints counts only
  // real calls of Paint.
  int paintRequests = 0;
  QStringList events;
  std::function<void(UINT)> onMessage;

  using TCustomControl::CreateParams;

 protected:
  void Paint() override {
    ++paints;
    if (painter) painter(*Canvas());
  }
  void Dispatch(TMessage& m) override {
    // The hook runs before the message is handled, so a test sees the state as it was on arrival.
    if (onMessage) onMessage(m.Msg);
    if (m.Msg == WM_PAINT) {
      ++paintRequests;
      // Leaving before the base class means that nothing marks the region as painted, so it stays
      // invalid.
      if (declinePaint) return;
    }
    if (m.Msg == WM_SIZE) events << QStringLiteral("WM_SIZE %1x%2").arg(LOWORD(m.LParam)).arg(HIWORD(m.LParam));
    if (m.Msg == WM_SETFOCUS) events << QStringLiteral("WM_SETFOCUS");
    if (m.Msg == WM_KILLFOCUS) events << QStringLiteral("WM_KILLFOCUS");
    if (m.Msg == WM_CHAR) events << QStringLiteral("WM_CHAR %1").arg(QChar(char16_t(m.WParam)));
    // The base comes last, so the entry for a message precedes any entries its handling causes.
    TCustomControl::Dispatch(m);
  }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    events << QStringLiteral("MouseDown %1 %2 %3,%4").arg(button).arg(ShiftText(shift)).arg(x).arg(y);
  }
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
    events << QStringLiteral("MouseUp %1 %2 %3,%4").arg(button).arg(ShiftText(shift)).arg(x).arg(y);
  }
  void KeyDown(WORD& key, TShiftState shift) override {
    events << QStringLiteral("KeyDown %1 %2").arg(key).arg(ShiftText(shift));
  }
  void DblClick() override { events << QStringLiteral("DblClick"); }

 public:
  static QString ShiftText(TShiftState s) {
    QString t;
    const char* names[] = {"Shift", "Alt", "Ctrl", "Left", "Right", "Middle", "Double"};
    // The names must be in the order of TShiftStateItem, up to and including ssDouble. The text
    // follows that order however the set was written: {ssCtrl, ssShift} gives "Shift+Ctrl".
    for (int i = 0; i <= ssDouble; ++i) {
      if (s.Contains(TShiftStateItem(i))) t += (t.isEmpty() ? "" : "+") + QString::fromLatin1(names[i]);
    }
    return t.isEmpty() ? QStringLiteral("-") : t;
  }
};

// A probe with a border and both scroll bars.
class Scroller : public Probe {
 public:
  using Probe::Probe;
  void CreateParams(TCreateParams& params) override {
    Probe::CreateParams(params);
    // The bits are added after the base has filled in its style, so they extend it and are not
    // overwritten.
    params.Style |= WS_VSCROLL | WS_HSCROLL | WS_BORDER;
  }
};

// A form at (100, 50), 300 x 200, with a probe at (10, 10), 100 x 80, shown.
struct ShownForm {
  ShownForm() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 300, 200);
    probe = new Probe(form.get());
    probe->SetParent(form.get());
    probe->SetBounds(10, 10, 100, 80);
    form->Show();
    // Creating and showing the form may leave entries, and tests are to start with an empty list.
    probe->events.clear();
  }
  std::unique_ptr<TForm> form;
  // Owned by the form, so it is valid only as long as the form is. A test may delete it earlier
  // but must not use it afterwards.
  Probe* probe;
};

}  // namespace qel::testing
