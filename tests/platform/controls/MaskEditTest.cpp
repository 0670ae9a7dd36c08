// The mask edit as a user drives it: what each mask lets through and shows, what it saves,
// pasting, cutting and Reset.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "platform/controls/Mask.h"
#include "platform/services/Clipboard.h"

namespace qel::testing {
namespace {

using MaskFixture = EditOnForm<TCustomMaskEdit>;

// Keys as text: "\b" is Backspace, "\x7f" Delete, "«" Left, "⌂" Home; the rest is typed.
void Drive(Driver& driver, const QString& keys) {
  for (QChar c : keys) {
    if (c == u'\b') driver.key(VK_BACK);
    else if (c == u'\x7f') driver.key(VK_DELETE);
    else if (c == u'«') driver.key(VK_LEFT);
    else if (c == u'⌂') driver.key(VK_HOME);
    else driver.type(QString(c));
  }
}

TEST(MaskEdit, EachMaskTakesWhatFitsShowsItAndSavesIt) {
  struct Case {
    const char16_t* Mask;
    const char16_t* Keys;
    const char16_t* Shown;
    const char16_t* Saved;
  } cases[] = {
      {u"000-0000;1;_", u"1234567", u"123-4567", u"123-4567"},
      {u"000-0000;0;_", u"1234567", u"123-4567", u"1234567"},
      {u"000-0000;1;_", u"12a3", u"123-____", u"123-    "},  // the letter is refused
      {u"000-0000", u"123-45", u"123-45__", u"123-45  "},    // a typed literal steps over
      {u"#99;1;*", u"-5", u"-5*", u"-5 "},
      {u"#9", u"+a", u"+_", u"+ "},
      {u">LL<ll;1;_", u"abCD", u"ABcd", u"ABcd"},
      {u">L<>L;1;_", u"aB", u"AB", u"AB"},
      {u"LL", u"a1b", u"ab", u"ab"},
      {u"AAA;0; ", u"a1!", u"a1 ", u"a1 "},
      {u"aa", u"_x", u"x_", u"x "},
      {u"\\A00;1;_", u"12", u"A12", u"A12"},  // an escaped mask character is a literal
      {u"\\A00;0;_", u"12", u"A12", u"12"},
      {u"CC;1;_", u"汉字", u"汉字", u"汉字"},
      {u"cc;1;_", u"😀", u"__", u"  "},  // a surrogate pair fits no single position
      {u"00\\;00;1;_", u"1234", u"12;34", u"12;34"},
      // Backspace and Delete blank a position and keep the others where they are
      {u"000-0000;1;_", u"1234\b", u"123-____", u"123-    "},
      {u"000-0000;1;_", u"1234\b\b", u"12_-____", u"12 -    "},
      {u"0000;1;_", u"1234⌂\x7f", u"_234", u" 234"},
      {u"0000;1;_", u"1234««x5", u"1254", u"1254"},
  };
  for (const Case& c : cases) {
    MaskFixture f([&](TCustomMaskEdit* e) { e->SetEditMask(QString::fromUtf16(c.Mask)); });
    f.driver.focus(f.edit);
    f.edit->Perform(EM_SETSEL, 0, 0);
    Drive(f.driver, QString::fromUtf16(c.Keys));
    const std::string what = QString::fromUtf16(c.Mask).toStdString() + " " + QString::fromUtf16(c.Keys).toStdString();
    EXPECT_EQ(f.edit->EditText(), QString::fromUtf16(c.Shown)) << what;
    EXPECT_EQ(f.edit->Text(), QString::fromUtf16(c.Saved)) << what;
  }
}

TEST(MaskEdit, PasteGoesInAsTypedUpToTheFirstRefusedCharacterAndCutBlanks) {
  MaskFixture f([](TCustomMaskEdit* e) { e->SetEditMask(QStringLiteral("000-0000;1;_")); });
  f.driver.focus(f.edit);
  f.edit->Perform(EM_SETSEL, 0, 0);
  Clipboard()->SetAsText(QStringLiteral("555-12x9"));
  f.driver.key(VK_INSERT, {ssShift});
  EXPECT_EQ(f.edit->EditText(), QStringLiteral("555-12__"));
  f.edit->Perform(EM_SETSEL, 1, 3);
  f.driver.key('X', {ssCtrl});
  EXPECT_EQ(f.edit->EditText(), QStringLiteral("5__-12__"));
  EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("55"));
  f.edit->SetReadOnly(true);
  f.driver.key('V', {ssCtrl});
  f.driver.type(QStringLiteral("9"));
  EXPECT_EQ(f.edit->EditText(), QStringLiteral("5__-12__"));
}

TEST(MaskEdit, SetTextReadsTheSavedFormAndResetRestoresIt) {
  MaskFixture f([](TCustomMaskEdit* e) { e->SetEditMask(QStringLiteral("(000) 000;0;_")); });
  f.edit->SetText(QStringLiteral("123456"));
  EXPECT_EQ(f.edit->EditText(), QStringLiteral("(123) 456"));
  f.driver.focus(f.edit);
  f.edit->Perform(EM_SETSEL, 1, 1);
  f.driver.type(QStringLiteral("9"));
  EXPECT_EQ(f.edit->Text(), QStringLiteral("923456"));
  EXPECT_TRUE(f.edit->Modified());
  f.edit->Reset();
  EXPECT_EQ(f.edit->Text(), QStringLiteral("123456"));
  EXPECT_FALSE(f.edit->Modified());
  // Without a mask it is a plain edit that keeps the saved text.
  f.edit->SetEditMask(QString());
  f.driver.type(QStringLiteral("ab"));
  EXPECT_EQ(f.edit->Text(), QStringLiteral("ab123456"));
}

}  // namespace
}  // namespace qel::testing
