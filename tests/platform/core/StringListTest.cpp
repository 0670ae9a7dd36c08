/*
 * Checks TStringList as plain text, as name=value pairs, as a sorted list, as delimited text and
 * as a file. Most tests build a list with ListOf or a setter, act on it and compare the whole
 * content through ToStringList, so that order and stray entries count too. Where a call must
 * raise, several tests also check that the list kept its content.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/core/Exceptions.h"
#include "platform/core/Lists.h"
#include "platform/core/Streams.h"

using namespace qel;

namespace {

std::unique_ptr<TStringList> ListOf(const QStringList& strings) {
  auto list = std::make_unique<TStringList>();
  for (const auto& s : strings) list->Add(s);
  return list;
}

}  // namespace

TEST(TStringList, TextSplitsAtAnyLineBreakAndJoinsWithCrLf) {
  struct Case {
    QString text;
    QStringList lines;
  };
  // A CR directly followed by LF is one break, and a CR or LF alone is one as well, so "a\n\r\nb"
  // has two breaks with an empty line between them. A break at the end closes the last line and
  // does not start another.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\n\r\nb", {"a", "", "b"}},
  };
  TStringList list;
  for (const auto& c : cases) {
    list.SetText(c.text);
    EXPECT_EQ(list.ToStringList(), c.lines) << c.text.toStdString();
  }
  list.SetText("x\ny");
  EXPECT_EQ(list.Text(), "x\r\ny\r\n");
}

TEST(TStringList, IndexOfIgnoresCaseUnlessAsked) {
  auto list = ListOf({"Alpha", "beta", "中文"});
  EXPECT_EQ(list->IndexOf("BETA"), 1);
  EXPECT_EQ(list->IndexOf("中文"), 2);
  EXPECT_EQ(list->IndexOf("gamma"), -1);
  list->SetCaseSensitive(true);
  EXPECT_EQ(list->IndexOf("BETA"), -1);
  EXPECT_EQ(list->IndexOf("beta"), 1);
  EXPECT_THROW(list->Strings(3), EListError);
  EXPECT_THROW(list->Insert(4, "x"), EListError);
}

TEST(TStringList, NamesAndValues) {
  auto list = ListOf({"Font=Arial", "Size=9", "plain", "Empty="});
  EXPECT_EQ(list->Names(0), "Font");
  EXPECT_EQ(list->Names(2), "");
  EXPECT_EQ(list->Values("SIZE"), "9");
  EXPECT_EQ(list->Values("plain"), "");
  EXPECT_EQ(list->ValueFromIndex(3), "");
  list->SetValues("size", "12");  // replaces in place
  list->SetValues("Color", "clRed");
  list->SetValues("Font", "");  // an empty value removes the entry
  // The size entry took over the caller's spelling of the name but kept its place, the new Color
  // went to the end, and Font is gone. "Empty=" stays, since only setting a value removes an
  // entry.
  EXPECT_EQ(list->ToStringList(), QStringList({"size=12", "plain", "Empty=", "Color=clRed"}));
  EXPECT_EQ(list->Values("a=b"), "");
}

TEST(TStringList, SortedListsAndDuplicates) {
  auto list = ListOf({"pear", "Apple", "fig"});
  int marker = 0;
  list->SetObjects(0, &marker);
  list->SetSorted(true);
  EXPECT_EQ(list->ToStringList(), QStringList({"Apple", "fig", "pear"}));
  EXPECT_EQ(list->Objects(2), &marker);  // objects travel with their strings

  EXPECT_EQ(list->Add("banana"), 1);
  EXPECT_EQ(list->Add("FIG"), 2);  // dupIgnore: the index of the present one
  EXPECT_EQ(list->Count(), 4);
  int index = -1;
  // When the string is absent, Find still sets the index to where it would belong: cherry falls
  // between banana at 1 and fig at 2, so 2.
  EXPECT_FALSE(list->Find("cherry", index));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(list->Find("PEAR", index));
  EXPECT_EQ(index, 3);

  list->SetDuplicates(dupError);
  try {
    list->Add("fig");
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  list->SetDuplicates(dupAccept);
  list->Add("fig");
  EXPECT_EQ(list->ToStringList(), QStringList({"Apple", "banana", "fig", "fig", "pear"}));

  // Both calls choose the position themselves, which could break the order, so a sorted list
  // refuses them outright, even here, where "a" would rightly stand before "Apple".
  for (auto call : {std::function<void()>([&] { list->Insert(0, "a"); }),
                    std::function<void()>([&] { list->SetStrings(0, "a"); })}) {
    try {
      call();
      FAIL();
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
    }
  }
}

TEST(TStringList, CommaTextRoundTrips) {
  const QStringList cases[] = {
      {},
      {""},
      {"", "a"},
      {"a", ""},
      {"plain", "two words", "say \"hi\"", "x,y", " lead", "tab\there"},
  };
  for (const auto& strings : cases) {
    auto list = ListOf(strings);
    TStringList back;
    back.SetCommaText(list->CommaText());
    EXPECT_EQ(back.ToStringList(), strings) << list->CommaText().toStdString();
  }
  // An item with a blank or a quote is put in quotes, and a quote inside it is doubled.
  EXPECT_EQ(ListOf({"a b", "c\"d", "", "e"})->CommaText(), "\"a b\",\"c\"\"d\",,e");

  TStringList parsed;
  parsed.SetCommaText(" a b ,\"q,r\" , \"open");  // unquoted blanks split; open quote runs on
  EXPECT_EQ(parsed.ToStringList(), QStringList({"a", "b", "q,r", "open"}));

  parsed.SetDelimiter(u';');
  parsed.SetQuoteChar(u'\'');
  // The semicolon at the end opens one more, empty item, without which the text written back below
  // would lose it.
  parsed.SetDelimitedText("x;'y;z';");
  EXPECT_EQ(parsed.ToStringList(), QStringList({"x", "y;z", ""}));
  EXPECT_EQ(parsed.DelimitedText(), "x;'y;z';");
}

TEST(TStringList, ChangeEventsFireOnceAroundAnUpdate) {
  TStringList list;
  QStringList log;
  list.OnChanging = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    log << QStringLiteral("changing %1").arg(list.Count());
  };
  list.OnChange = [&](TObject*) { log << QStringLiteral("change %1").arg(list.Count()); };
  list.Add("a");
  // Only the outermost pair of calls fires: "changing 1" comes here and "change 2" at the last
  // EndUpdate, after b and c were added and a deleted. The inner pair leaves no trace in the log.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("b");
  list.Delete(0);
  list.EndUpdate();
  list.Add("c");
  list.EndUpdate();
  list.SetText("x\ny\nz");  // one update
  EXPECT_EQ(log, QStringList({"changing 0", "change 1", "changing 1", "change 2", "changing 2",
                              "change 3"}));
}

TEST(TStringList, AssignAndAddStrings) {
  auto source = ListOf({"a", "b"});
  int marker = 0;
  source->SetObjects(1, &marker);
  TStringList copy;
  copy.Add("old");
  copy.Assign(source.get());
  EXPECT_EQ(copy.ToStringList(), QStringList({"a", "b"}));
  EXPECT_EQ(copy.Objects(1), &marker);

  copy.Assign(&copy);  // assigning a list to itself keeps it
  EXPECT_EQ(copy.Count(), 2);
  // Appending a list to itself has to stop at the entries it had at the start; a loop that read
  // the growing count would not end.
  copy.AddStrings(&copy);
  EXPECT_EQ(copy.ToStringList(), QStringList({"a", "b", "a", "b"}));

  struct TOther : TPersistent {};
  TOther other;
  try {
    copy.Assign(&other);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TOther to a TStringList");
  }
  EXPECT_EQ(copy.Count(), 4);
}

TEST(TStringList, LoadDetectsTheEncoding) {
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const QString expected = "中文\r\nabc";
  // The length is given because a C string would end at the first zero byte: 2 bytes of mark and 7
  // characters of 2 bytes make 16.
  const QByteArray utf16le("\xFF\xFE\x2D\x4E\x87\x65\r\0\n\0a\0b\0c\0", 16);
  const QByteArray utf16be("\xFE\xFF\x4E\x2D\x65\x87\0\r\0\n\0a\0b\0c", 16);
  // Two cases have no mark and are told apart by their bytes: D6 D0 cannot be UTF-8, as D0 is no
  // continuation byte, so that text is read as GBK.
  const Case cases[] = {
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + expected.toUtf8()},
      {"UTF-8", expected.toUtf8()},
      {"UTF-16LE", utf16le},
      {"UTF-16BE", utf16be},
      {"ANSI (GBK)", QByteArray("\xD6\xD0\xCE\xC4\r\nabc")},
  };
  for (const auto& c : cases) {
    TStringStream stream(c.bytes);
    TStringList list;
    list.LoadFromStream(&stream);
    EXPECT_EQ(list.ToStringList(), QStringList({"中文", "abc"})) << c.what;
  }
}

TEST(TStringList, MalformedTextRaisesAndKeepsTheList) {
  // The second literal is split because a hex escape takes in every hex digit after it, and the a
  // would become part of \xFE. Its 5 bytes are the mark and one and a half UTF-16 units.
  const QByteArray malformed[] = {
      QByteArray("\xEF\xBB\xBF\xC3\x28"),      // bad UTF-8 after its mark
      QByteArray("\xFF\xFE" "a\0b", 5),        // odd UTF-16 length
      QByteArray("\xFF\xFF\xFF"),              // neither UTF-8 nor GBK
  };
  for (const auto& bytes : malformed) {
    auto list = ListOf({"kept"});
    TStringStream stream(bytes);
    EXPECT_THROW(list->LoadFromStream(&stream), EReadError) << bytes.toHex().toStdString();
    EXPECT_EQ(list->ToStringList(), QStringList({"kept"}));
  }
}

TEST(TStringList, FilesAreUtf8WithCrLf) {
  QTemporaryDir dir;
  const QString name = dir.filePath("lines.txt");
  ListOf({"中文", "b"})->SaveToFile(name);
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The exact comparison also shows that no byte order mark is written and that the last line gets
  // its CRLF, which must not come back as an extra entry on loading.
  EXPECT_EQ(file.readAll(), QString("中文\r\nb\r\n").toUtf8());
  TStringList loaded;
  loaded.LoadFromFile(name);
  EXPECT_EQ(loaded.ToStringList(), QStringList({"中文", "b"}));
}
