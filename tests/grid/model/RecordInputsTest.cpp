// Stored cell and column records that once broke a round trip: each is read in the situation
// its leading bytes choose, saved, read again and saved again (see RecordRoundTrip.h).
#include <gtest/gtest.h>

#include <QFile>

#include "RecordRoundTrip.h"

namespace qel::testing {
namespace {

QByteArray Input(const QString& name) {
  QFile file(QStringLiteral(QEL_TEST_DATA "/") + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}

TEST(RecordInputs, CellRecordsSurviveARoundTrip) {
  for (const char* name : {
           // A rich-text font size that overflows when turned into twips.
           "cell/rich-text-font-size-overflow",
           // A stored GIF without frames: read, but the cell could not be saved.
           "cell/gif-picture-without-frames",
           // A combo cell whose digits rewrote its empty text and whose item index cleared it.
           "cell/combo-item-index-and-digits",
       }) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CellRoundTripFault(Input(name)).toStdString(), "");
  }
}

TEST(RecordInputs, ColumnRecordsSurviveARoundTrip) {
  for (const char* name : {
           // An infinite physical width: saved, then refused on reading.
           "column/infinite-physical-width",
           // A record that ends before the physical width.
           "column/short-record-before-physical-width",
           // An old record of version 8 whose saved form read differently.
           "column/oldest-tag-version-8-round-trip",
           // An old document's pixel width kept as physical width no unit can hold.
           "column/old-document-width-beyond-physical-size",
       }) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ColumnRoundTripFault(Input(name)).toStdString(), "");
  }
}

}  // namespace
}  // namespace qel::testing
