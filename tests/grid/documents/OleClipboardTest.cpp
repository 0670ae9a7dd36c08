// The container on the clipboard: the data object's formats and descriptor, the enumerator of
// its format table, and copy and paste between containers.
#include <gtest/gtest.h>

#include <QtEndian>

#include "OleTestSupport.h"
#include "graphics/OleDataObject.h"
#include "grid/documents/QelOleCtnrs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/services/Clipboard.h"

namespace qel::testing {
namespace {

// Each call builds a separate object, so the tests below compare its bytes and not its identity.
// The extent of 2540 by 1270 is in hundredths of a millimetre, one inch by half an inch.
std::shared_ptr<const TOleObject> PictureObject() { return std::make_shared<TOleObject>(PictureStorage(2540, 1270)); }

TEST(OleDataObject, TheDescriptorHoldsClassAspectExtentAndTheTypeNameAfter52Bytes) {
  const QByteArray d = ObjectDescriptor(*PictureObject());
  // Reads a little-endian 32-bit field at a byte offset, whatever the byte order or alignment of
  // the host.
  const auto at = [&d](int offset) { return qFromLittleEndian<std::int32_t>(d.constData() + offset); };
  // 52 + 2 x ("图片" and its NUL) + 2 x (the empty source's NUL).
  ASSERT_EQ(d.size(), 52 + 6 + 2);
  // The first field counts the whole block with its strings: 52 + 6 + 2 = 60.
  EXPECT_EQ(at(0), 60);
  EXPECT_EQ(d.mid(4, 16), QByteArray("\1\2\3\4\5\6\7\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"));
  EXPECT_EQ(at(20), 1);
  EXPECT_EQ(at(24), 2540);
  EXPECT_EQ(at(28), 1270);
  EXPECT_EQ(d.mid(32, 12), QByteArray(12, '\0'));
  // The last two fields are offsets from the start of the block. The type name follows the fixed
  // part at 52, and the source name follows its 6 bytes at 58.
  EXPECT_EQ(at(44), 52);
  EXPECT_EQ(at(48), 58);
  // The length 8 has to be given, because the literal holds NUL bytes at which a plain C string
  // would end.
  EXPECT_EQ(d.mid(52), QByteArray("\xFE\x56\x47\x72\0\0\0\0", 8));
}

TEST(OleDataObject, AnswersExactlyItsTwoFormatsInTheContentAspect) {
  const TNewDataObject data(PictureObject());
  const FORMATETC storage = OleFormatTable()[0], descriptor = OleFormatTable()[1];
  struct Case {
    FORMATETC format;
    HRESULT query;
  } cases[] = {
      {storage, S_OK},
      {descriptor, S_OK},
      {{storage.cfFormat, nullptr, DVASPECT_ICON, -1, TYMED_ISTORAGE}, DV_E_FORMATETC},
      {{descriptor.cfFormat, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
      {{descriptor.cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE}, DV_E_FORMATETC},
      {{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
  };
  for (const Case& c : cases) EXPECT_EQ(data.QueryGetData(c.format), c.query) << c.format.cfFormat;
  QByteArray medium;
  // The two formats travel by different calls. A storage is written into a medium of the caller's,
  // so GetData refuses it although QueryGetData accepts the format; the descriptor is the reverse
  // and is refused by GetDataHere.
  EXPECT_EQ(data.GetData(storage, medium), DV_E_FORMATETC);
  EXPECT_EQ(data.GetDataHere(descriptor, medium), DV_E_FORMATETC);
  EXPECT_EQ(data.GetData(descriptor, medium), S_OK);
  EXPECT_EQ(medium, ObjectDescriptor(*PictureObject()));
  EXPECT_EQ(data.GetDataHere(storage, medium), S_OK);
  EXPECT_EQ(medium, PictureStorage(2540, 1270));
  FORMATETC canonical;
  EXPECT_EQ(data.GetCanonicalFormatEtc(storage, canonical), E_NOTIMPL);
  std::unique_ptr<TNewEnumFormatEtc> formats;
  EXPECT_EQ(data.EnumFormatEtc(DATADIR_SET, formats), E_NOTIMPL);
  EXPECT_EQ(data.DAdvise(), OLE_E_ADVISENOTSUPPORTED);
}

TEST(OleDataObject, TheEnumeratorWalksTheTableAndItsClonesKeepThePosition) {
  std::unique_ptr<TNewEnumFormatEtc> e;
  // The data object is a temporary that is gone after this statement, so the enumerator has to
  // work without it.
  ASSERT_EQ(TNewDataObject(PictureObject()).EnumFormatEtc(DATADIR_GET, e), S_OK);
  FORMATETC out[3];
  std::uint32_t fetched = 9;
  struct Step {
    char op;  // n: Next, s: Skip, r: Reset
    std::uint32_t count;
    HRESULT result;
    std::uint32_t fetched;
  } steps[] = {{'n', 1, S_OK, 1}, {'n', 3, S_FALSE, 1}, {'n', 1, S_FALSE, 0}, {'r', 0, S_OK, 0},
               {'s', 2, S_OK, 0}, {'n', 0, S_OK, 0},    {'r', 0, S_OK, 0},     {'s', 3, S_FALSE, 0},
               {'r', 0, S_OK, 0}, {'n', 2, S_OK, 2}};
  // The table has two entries. Next(1) leaves one, so Next(3) fetches 1 and answers S_FALSE, and a
  // further Next(1) fetches 0. Skipping exactly 2 reaches the end and is still S_OK, as is asking
  // for 0 there; Skip(3) runs past it.
  for (const Step& s : steps) {
    // Skip and Reset report no count, so it starts at 0 to match the 0 expected of them.
    fetched = 0;
    const HRESULT r = s.op == 'n' ? e->Next(s.count, out, &fetched) : s.op == 's' ? e->Skip(s.count) : e->Reset();
    EXPECT_EQ(r, s.result) << s.op << s.count;
    EXPECT_EQ(fetched, s.fetched) << s.op << s.count;
  }
  EXPECT_EQ(out[0], OleFormatTable()[0]);
  EXPECT_EQ(out[1], OleFormatTable()[1]);
  e->Reset();
  e->Skip(1);
  std::unique_ptr<TNewEnumFormatEtc> clone;
  ASSERT_EQ(e->Clone(clone), S_OK);
  EXPECT_EQ(clone->Next(1, out, &fetched), S_OK);
  EXPECT_EQ(out[0], OleFormatTable()[1]);
  // The clone has moved to the end, but the original still stands at the second entry: of the two
  // asked for it delivers one.
  EXPECT_EQ(e->Next(2, out, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
}

TEST(OleClipboard, CopyAndPasteCarryTheStorageAndTheAspect) {
  TCustomOleContainer source(nullptr), target(nullptr);
  // The source is loaded with aspect 4, an icon, yet the first paste below comes out as content,
  // since a paste goes by the descriptor on the clipboard.
  TStringStream stream(OleStream(OleStreamSignature, 4, PictureStorage()));
  source.LoadFromStream(&stream);
  Clipboard()->Clear();
  EXPECT_FALSE(target.CanPaste());
  source.Copy();
  EXPECT_TRUE(target.CanPaste());
  EXPECT_EQ(Clipboard()->GetBuffer(CF_EMBEDDEDOBJECT()), PictureStorage());
  target.Paste();
  EXPECT_EQ(target.Object().Storage(), PictureStorage());
  EXPECT_EQ(target.DrawAspect(), DVASPECT_CONTENT);
  // The descriptor says content; an icon aspect there pastes an icon.
  QByteArray descriptor = Clipboard()->GetBuffer(CF_OBJECTDESCRIPTOR());
  // Byte 20 is the low byte of the descriptor's aspect field, and 4 is DVASPECT_ICON.
  descriptor[20] = 4;
  // Open and Close bracket both formats so that they stand on the clipboard together as one
  // content.
  Clipboard()->Open();
  Clipboard()->SetBuffer(CF_EMBEDDEDOBJECT(), PictureStorage());
  Clipboard()->SetBuffer(CF_OBJECTDESCRIPTOR(), descriptor);
  Clipboard()->Close();
  target.Paste();
  EXPECT_TRUE(target.Iconic());
  // A damaged storage is refused and the object stays.
  Clipboard()->SetBuffer(CF_EMBEDDEDOBJECT(), QByteArray(700, 'x'));
  EXPECT_THROW(target.Paste(), EOleError);
  EXPECT_EQ(target.Object().Storage(), PictureStorage());
  TCustomOleContainer empty(nullptr);
  EXPECT_THROW(empty.Copy(), EOleError);
}

}  // namespace
}  // namespace qel::testing
