// Fuzz target of the names and query texts that data sets hand to SQLite. Input: a mode byte,
// then texts parted by NUL bytes (UTF-8). Mode bit 0 clear: the texts are a table's name, its key
// column's and another column's; the table is made with those names and three records, and the
// data set over it must show the three records with their names and values, and write an edit
// through. Bit 0 set: the first text is a query; the data set either refuses it with
// EDatabaseError or shows as many records as it counts, each readable.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "FuzzApplication.h"
#include "platform/core/Exceptions.h"
#include "platform/data/SqlExpr.h"

namespace {

[[noreturn]] void Fail(const QString& What) { throw std::logic_error(What.toStdString()); }

std::vector<QString> Texts(const uint8_t* data, size_t size) {
  std::vector<QString> texts;
  for (const QByteArray& part : QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0'))
    texts.push_back(QString::fromUtf8(part));
  texts.resize(3);
  return texts;
}

// SQLite hands names back in UTF-16 with U+FFFE and U+FFFF made U+FFFD: a table or column
// named with them cannot be found by the name read back.
bool HoldsNoncharacter(const QString& Name) {
  return Name.contains(QChar(0xFFFE)) || Name.contains(QChar(0xFFFF));
}

void CheckTable(qel::TSqlConnection& Connection, const QString& Table, const QString& Key, const QString& Column) {
  const auto q = qel::TSqlConnection::QuoteName;
  if (HoldsNoncharacter(Table) || HoldsNoncharacter(Key) || HoldsNoncharacter(Column)) return;
  try {
    Connection.ExecuteDirect(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 TEXT)").arg(q(Table), q(Key), q(Column)));
    Connection.ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1, 'a'), (2, 'b'), (3, 'c')").arg(q(Table)));
  } catch (const qel::EDatabaseError&) {
    return;  // names SQLite does not take (two alike, reserved ones)
  }
  qel::TSqlDataSet data(nullptr);
  data.SetSQLConnection(&Connection);
  data.SetCommandText(Table);
  try {
    data.Open();
  } catch (const qel::EDatabaseError&) {
    if (Table.isEmpty()) return;  // no name given at all: refused, though SQLite has a table ""
    throw;
  }
  if (data.RecordCount() != 3 || data.FieldCount() != 2) Fail(QStringLiteral("%1 records, %2 fields").arg(data.RecordCount()).arg(data.FieldCount()));
  if (data.Fields(0)->FieldName() != Key || data.Fields(1)->FieldName() != Column) Fail(QStringLiteral("the names changed"));
  QString read;
  for (; !data.Eof(); data.Next()) read += data.Fields(0)->AsString() + data.Fields(1)->AsString();
  if (read != QStringLiteral("1a2b3c")) Fail(QStringLiteral("read ") + read);
  data.SetRecNo(2);
  data.Edit();
  data.Fields(1)->SetAsString(QStringLiteral("edited"));
  data.Post();
  data.Close();
  data.Open();
  data.SetRecNo(2);
  if (data.Fields(1)->AsString() != QStringLiteral("edited")) Fail(QStringLiteral("the edit did not reach the table"));
}

void CheckQuery(qel::TSqlConnection& Connection, const QString& Query) {
  // A recursive query may run for ever: that is the query's doing, not the data set's.
  if (Query.contains(QStringLiteral("recursive"), Qt::CaseInsensitive)) return;
  qel::TSqlDataSet data(nullptr);
  data.SetSQLConnection(&Connection);
  data.SetCommandType(qel::ctQuery);
  data.SetCommandText(Query);
  try {
    data.Open();
  } catch (const qel::EDatabaseError&) {
    return;
  }
  int records = 0;
  for (; !data.Eof(); data.Next(), ++records)
    for (int i = 0; i < data.FieldCount(); ++i) data.Fields(i)->AsString();
  if (records != data.RecordCount()) Fail(QStringLiteral("%1 records read of %2").arg(records).arg(data.RecordCount()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  qel::fuzz::EnsureApplication();
  const std::vector<QString> texts = Texts(data + 1, size - 1);
  qel::TSqlConnection connection(nullptr);
  connection.SetDatabaseName(QStringLiteral(":memory:"));
  if (data[0] & 1)
    CheckQuery(connection, texts[0]);
  else
    CheckTable(connection, texts[0], texts[1], texts[2]);
  return 0;
}
