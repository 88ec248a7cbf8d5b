#include "db/SQLiteDataSet.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rtl/FileIO.h"

namespace vcl {

namespace dbconsts {
const TResourceString STableNotFound{"STableNotFound", "Table '%s' not found"};
const TResourceString SInvalidFieldValue{"SInvalidFieldValue", "Field '%s' holds an invalid value: '%s'"};
const TResourceString SNoTableOrSQL{"SNoTableOrSQL", "No table name or SQL given"};
const TResourceString SSingleReadStatement{"SSingleReadStatement",
                                           "The SQL must be a single statement that only reads"};
const TResourceString SCannotOpenDatabase{"SCannotOpenDatabase", "Cannot open database \"%s\": %s"};
const TResourceString SDatabaseLocked{"SDatabaseLocked", "Database \"%s\" is locked by another program"};
const TResourceString SInvalidBusyTimeout{"SInvalidBusyTimeout",
                                          "%d is not a valid busy timeout in milliseconds"};
}  // namespace dbconsts

namespace {

// An identifier as SQL text: in double quotes, inner quotes doubled.
std::string QuoteIdent(const std::string& Name) { return '"' + StringReplace(Name, "\"", "\"\"") + '"'; }

bool Has(const std::string& Upper, const char* Part) { return Upper.find(Part) != std::string::npos; }

// The field type for a declared column type (SQLite's affinity rules, plus Booleans and
// date-times by name).
TFieldType DeclaredFieldType(const std::string& Declared) {
  std::string t = UpperCase(Declared);
  if (Has(t, "BOOL")) return ftBoolean;
  if (Has(t, "DATE") || Has(t, "TIME")) return ftDateTime;
  if (Has(t, "INT")) return Has(t, "BIGINT") || Has(t, "INT8") || Has(t, "INT64") ? ftLargeint : ftInteger;
  if (t.empty() || Has(t, "CHAR") || Has(t, "CLOB") || Has(t, "TEXT")) return ftString;
  if (Has(t, "BLOB")) return ftUnknown;
  return ftFloat;
}

std::string ColumnText(sqlite3_stmt* Stmt, int Col) {
  const char* p = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, Col));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(Stmt, Col))) : std::string();
}

// The as-read values of a record that binding its field values would not give back, for
// matching the row later: each is the column (2 bytes), its storage class (1 byte) and 8
// bytes of integer or double, or 4 bytes of length and the text or the BLOB's bytes. Null
// columns, and columns whose field value binds as the very value read, are left out; most
// records keep nothing.
class TAsRead {
public:
  // Keeps the value of column Col as stored, of storage class Type (as found before any
  // conversion of the value).
  void Keep(sqlite3_stmt* Stmt, int Col, int Type) {
    Put(static_cast<uint16_t>(Col));
    Put(static_cast<uint8_t>(Type));
    if (Type == SQLITE_INTEGER) {
      Put(static_cast<Int64>(sqlite3_column_int64(Stmt, Col)));
    } else if (Type == SQLITE_FLOAT) {
      Put(sqlite3_column_double(Stmt, Col));
    } else {
      const void* p = Type == SQLITE_BLOB ? sqlite3_column_blob(Stmt, Col) : sqlite3_column_text(Stmt, Col);
      auto n = static_cast<uint32_t>(sqlite3_column_bytes(Stmt, Col));
      Put(n);
      if (n) FData.append(static_cast<const char*>(p), n);  // an empty BLOB has no bytes to point to
    }
  }
  // Empty when nothing was kept.
  Variant Value() { return FData.empty() ? Variant() : Variant(std::move(FData)); }

  // Binds each value kept in Kept (a Value()) to parameter FirstParam + its column.
  static void Bind(sqlite3_stmt* Stmt, int FirstParam, const Variant& Kept) {
    if (Kept.VarType() != varString) return;
    const std::string data = Kept.AsString();
    const char* p = data.data();
    const char* end = p + data.size();
    while (p < end) {
      uint16_t col = 0;
      uint8_t type = 0;
      p = Get(Get(p, col), type);
      int param = FirstParam + col;
      if (type == SQLITE_INTEGER) {
        Int64 v = 0;
        p = Get(p, v);
        sqlite3_bind_int64(Stmt, param, v);
      } else if (type == SQLITE_FLOAT) {
        double v = 0;
        p = Get(p, v);
        sqlite3_bind_double(Stmt, param, v);
      } else {
        uint32_t n = 0;
        p = Get(p, n);
        // A BLOB never matches the text of the same bytes: it is bound as a BLOB again.
        if (type == SQLITE_BLOB) sqlite3_bind_blob(Stmt, param, p, static_cast<int>(n), SQLITE_TRANSIENT);
        else sqlite3_bind_text(Stmt, param, p, static_cast<int>(n), SQLITE_TRANSIENT);
        p += n;
      }
    }
  }

private:
  template <class T> void Put(T Value) { FData.append(reinterpret_cast<const char*>(&Value), sizeof Value); }
  template <class T> static const char* Get(const char* P, T& Value) {
    std::memcpy(&Value, P, sizeof Value);
    return P + sizeof Value;
  }
  std::string FData;
};

// True when a file can be written, and files can be made in its folder (the journal).
bool CanWriteFileAndFolder(const std::string& Path) {
  return access(Path.c_str(), W_OK) == 0 && access(SplitHostPath(Path).Folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

// A prepared statement, finalized when it goes.
class TSQLiteDataSet::TStatement {
public:
  TStatement(TSQLiteDataSet& DS, const std::string& SQL) : FDS(DS) {
    if (sqlite3_prepare_v2(DS.FDB, SQL.c_str(), static_cast<int>(SQL.size()), &FStmt, nullptr) != SQLITE_OK)
      DS.SQLiteError();
  }
  ~TStatement() { sqlite3_finalize(FStmt); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  sqlite3_stmt* Get() const { return FStmt; }
  // True for a row, False when done.
  bool Step() {
    int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    FDS.SQLiteError();
  }

private:
  TSQLiteDataSet& FDS;
  sqlite3_stmt* FStmt = nullptr;
};

// One write transaction; rolled back unless committed.
class TSQLiteDataSet::TTransaction {
public:
  explicit TTransaction(TSQLiteDataSet& DS) : FDS(DS) { DS.Exec("BEGIN IMMEDIATE"); }
  ~TTransaction() {
    if (!FDone) sqlite3_exec(FDS.FDB, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  void Commit() {
    FDS.Exec("COMMIT");
    FDone = true;
  }

private:
  TSQLiteDataSet& FDS;
  bool FDone = false;
};

namespace {

void BindValue(sqlite3_stmt* Stmt, int Index, const Variant& V) {
  switch (V.VarType()) {
    case varEmpty:
    case varNull: sqlite3_bind_null(Stmt, Index); break;
    case varBoolean: sqlite3_bind_int(Stmt, Index, V.AsBoolean() ? 1 : 0); break;
    case varInteger:
    case varInt64: sqlite3_bind_int64(Stmt, Index, V.AsInt64()); break;
    case varDouble: sqlite3_bind_double(Stmt, Index, V.AsFloat()); break;
    case varDate: {
      std::string s = DateTimeToISO(V.AsDateTime());
      sqlite3_bind_text(Stmt, Index, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case varString: {
      std::string s = V.AsString();
      sqlite3_bind_text(Stmt, Index, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

}  // namespace

void TSQLiteDataSet::Create(TComponent* AOwner) { TDataSet::Create(AOwner); }

void TSQLiteDataSet::SetDatabaseName(const std::string& Value) {
  CheckInactive();
  FDatabaseName = Value;
}

void TSQLiteDataSet::SetTableName(const std::string& Value) {
  CheckInactive();
  FTableName = Value;
}

void TSQLiteDataSet::SetSQL(const std::string& Value) {
  CheckInactive();
  FSQL = Value;
}

void TSQLiteDataSet::SetParams(std::vector<Variant> Value) {
  CheckInactive();
  FParams = std::move(Value);
}

void TSQLiteDataSet::SetReadOnly(bool Value) {
  CheckInactive();
  FReadOnly = Value;
}

void TSQLiteDataSet::SetBusyTimeout(int Value) {
  if (Value < 0) DatabaseErrorFmt(dbconsts::SInvalidBusyTimeout, {Value}, this);
  FBusyTimeout = Value;
  if (FDB) sqlite3_busy_timeout(FDB, FBusyTimeout);
}

void TSQLiteDataSet::SQLiteError() {
  if (!FDB) DatabaseError("out of memory", this);
  // The busy timeout has run out: say which file and why, in words the user can act on.
  if (sqlite3_errcode(FDB) == SQLITE_BUSY) DatabaseErrorFmt(dbconsts::SDatabaseLocked, {FDatabaseName}, this);
  DatabaseError(sqlite3_errmsg(FDB), this);
}

void TSQLiteDataSet::Exec(const char* SQL) {
  if (sqlite3_exec(FDB, SQL, nullptr, nullptr, nullptr) != SQLITE_OK) SQLiteError();
}

void TSQLiteDataSet::OpenDatabase() {
  if (FTableName.empty() && FSQL.empty()) DatabaseError(LoadResString(dbconsts::SNoTableOrSQL), this);
  // The connection is the dataset's alone and used by one thread at a time: it needs no lock
  // around every call.
  int flags = (FReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  if (FDatabaseName.empty() || sqlite3_open_v2(FDatabaseName.c_str(), &FDB, flags, nullptr) != SQLITE_OK) {
    std::string why = FDB ? sqlite3_errmsg(FDB) : "no file name";
    sqlite3_close(FDB);
    FDB = nullptr;
    DatabaseErrorFmt(dbconsts::SCannotOpenDatabase, {FDatabaseName, why}, this);
  }
  sqlite3_busy_timeout(FDB, FBusyTimeout);
  FWritable = !FReadOnly && sqlite3_db_readonly(FDB, "main") == 0 && CanWriteFileAndFolder(FDatabaseName);
}

void TSQLiteDataSet::InternalOpen() {
  FieldDefs().Clear();
  FKeyFields.clear();
  FRowIdName.clear();
  FKeyed = false;
  FWritable = false;
  SetHiddenValueCount(0);
  OpenDatabase();
  if (!FSQL.empty()) OpenQuery();
  else OpenTable();
  FColumnTypes.clear();
  for (int i = 0; i < FieldDefs().Count(); ++i) FColumnTypes.push_back(FieldDefs()[i].DataType);
  ReplaceRecords(LoadRecords());
}

void TSQLiteDataSet::OpenTable() {
  // The name is only ever bound as a value here; what goes into SQL text is the schema's own
  // spelling of an existing table, quoted.
  std::string kind;
  bool withoutRowId = false;
  {
    TStatement s(*this, "SELECT name, type, wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1 COLLATE NOCASE");
    sqlite3_bind_text(s.Get(), 1, FTableName.c_str(), static_cast<int>(FTableName.size()), SQLITE_TRANSIENT);
    if (!s.Step()) DatabaseErrorFmt(dbconsts::STableNotFound, {FTableName}, this);
    FTable = ColumnText(s.Get(), 0);
    FQuotedTable = QuoteIdent(FTable);
    kind = ColumnText(s.Get(), 1);
    withoutRowId = sqlite3_column_int(s.Get(), 2) != 0;
  }
  std::vector<std::pair<int, int>> pk;  // (position in key, field definition)
  std::vector<std::string> columns;
  {
    TStatement s(*this, "SELECT name, type, pk FROM pragma_table_info(?1)");
    sqlite3_bind_text(s.Get(), 1, FTable.c_str(), static_cast<int>(FTable.size()), SQLITE_TRANSIENT);
    int pkColumns = 0;
    bool pkComplete = true;
    while (s.Step()) {
      std::string col = ColumnText(s.Get(), 0);
      TFieldType type = DeclaredFieldType(ColumnText(s.Get(), 1));
      int pkPos = sqlite3_column_int(s.Get(), 2);
      columns.push_back(col);
      if (pkPos > 0) ++pkColumns;
      if (type == ftUnknown) {
        if (pkPos > 0) pkComplete = false;
        continue;
      }
      if (pkPos > 0 && SameText(ColumnText(s.Get(), 1), "INTEGER") && !withoutRowId) type = ftLargeint;
      if (pkPos > 0) pk.emplace_back(pkPos, FieldDefs().Count());
      FieldDefs().Add(col, type);
    }
    if (!pkComplete || static_cast<int>(pk.size()) != pkColumns) pk.clear();
  }
  if (kind == "table" && !withoutRowId) {
    for (const char* n : {"rowid", "_rowid_", "oid"}) {
      bool taken = std::any_of(columns.begin(), columns.end(), [&](const std::string& c) { return SameText(c, n); });
      if (!taken) {
        FRowIdName = n;
        break;
      }
    }
  }
  if (!FRowIdName.empty()) {
    FKeyed = true;
  } else if (kind == "table" && !pk.empty()) {
    std::sort(pk.begin(), pk.end());
    for (auto& p : pk) FKeyFields.push_back(p.second);
    FKeyed = true;
  }
  // Hidden: the rowid, then the values as read that the fields do not hold (TAsRead), to match
  // the row when writing.
  SetHiddenValueCount((FRowIdName.empty() ? 0 : 1) + (FKeyed ? 1 : 0));
  std::string sql = "SELECT " + SelectList() + " FROM " + FQuotedTable;
  if (!FRowIdName.empty()) sql += " ORDER BY " + FRowIdName;
  else if (FKeyed) {
    sql += " ORDER BY ";
    for (std::size_t i = 0; i < FKeyFields.size(); ++i)
      sql += (i ? ", " : "") + QuoteIdent(FieldDefs()[FKeyFields[i]].Name);
  }
  if (sqlite3_prepare_v2(FDB, sql.c_str(), -1, &FSelect, nullptr) != SQLITE_OK) SQLiteError();
}

void TSQLiteDataSet::OpenQuery() {
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(FDB, FSQL.c_str(), static_cast<int>(FSQL.size()), &FSelect, &tail) != SQLITE_OK) SQLiteError();
  // Only blanks, comments and empty statements may follow; anything else, even text that is
  // not SQL at all, refuses the query.
  bool more = false;
  const char* end = FSQL.c_str() + FSQL.size();
  while (!more && tail && tail < end) {
    sqlite3_stmt* rest = nullptr;
    const char* next = nullptr;
    more = sqlite3_prepare_v2(FDB, tail, static_cast<int>(end - tail), &rest, &next) != SQLITE_OK || rest ||
           !next || next <= tail;
    sqlite3_finalize(rest);
    tail = next;
  }
  if (!FSelect || more || !sqlite3_stmt_readonly(FSelect))
    DatabaseError(LoadResString(dbconsts::SSingleReadStatement), this);
  for (std::size_t i = 0; i < FParams.size(); ++i) BindValue(FSelect, static_cast<int>(i) + 1, FParams[i]);
  // Columns without a declared type (expressions) take the type of their first value.
  bool row = false;
  int n = sqlite3_column_count(FSelect);
  for (int i = 0; i < n; ++i) {
    const char* decl = sqlite3_column_decltype(FSelect, i);
    TFieldType type;
    if (decl) {
      type = DeclaredFieldType(decl);
    } else {
      if (!row) {
        int rc = sqlite3_step(FSelect);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) SQLiteError();
        row = true;
      }
      int t = sqlite3_column_type(FSelect, i);
      type = t == SQLITE_INTEGER ? ftLargeint : t == SQLITE_FLOAT ? ftFloat : ftString;
    }
    if (type == ftUnknown) type = ftString;
    FieldDefs().Add(sqlite3_column_name(FSelect, i), type);
  }
}

std::string TSQLiteDataSet::SelectList() const {
  std::string list;
  const TFieldDefs& defs = FieldDefs();
  for (int i = 0; i < defs.Count(); ++i) list += (i ? ", " : "") + QuoteIdent(defs[i].Name);
  if (!FRowIdName.empty()) list += (list.empty() ? "" : ", ") + FRowIdName;
  return list;
}

std::vector<TRecordValues> TSQLiteDataSet::LoadRecords() {
  sqlite3_reset(FSelect);
  std::vector<TRecordValues> records;
  struct TReset {
    sqlite3_stmt* S;
    ~TReset() { sqlite3_reset(S); }  // releases the read lock
  } reset{FSelect};
  for (;;) {
    int rc = sqlite3_step(FSelect);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) SQLiteError();
    TRecordValues rec;
    ReadRecord(FSelect, rec);
    records.push_back(std::move(rec));
  }
  return records;
}

// A date-time exactly as DateTimeToISO writes it ("YYYY-MM-DD HH:MM:SS", then ".zzz" unless the
// milliseconds are 0): True with its value, the one TryISOToDateTime gives. Any other text is
// False, for TryISOToDateTime to read. Months keeps the months read before, so that the many
// values of a few years encode each month once.
bool TSQLiteDataSet::ReadWrittenISO(const char* P, int Len, TDateTime& Value, TMonths& Months) {
  if (Len != 19 && Len != 23) return false;
  // The first sixteen characters are tested as two words ("YYYY-MM-" and "DD HH:MM", read as
  // they lie: the values are read by the million): their separators in place, and every other
  // byte a digit once the separators are taken for '0'.
  auto bytes = [](const char* Text) {
    uint64_t w = 0;
    std::memcpy(&w, Text, sizeof w);
    return w;
  };
  const uint64_t zeros = bytes("00000000"), high = bytes("\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0"),
                 six = bytes("\x06\x06\x06\x06\x06\x06\x06\x06");
  auto separated = [&](uint64_t W, const char* Pattern, const char* Mask) {
    const uint64_t m = bytes(Mask);
    const uint64_t digits = (W & ~m) | (zeros & m);  // each byte 0x30 to 0x39
    return (W & m) == (bytes(Pattern) & m) && (digits & high) == zeros && ((digits + six) & high) == zeros;
  };
  auto digit = [&](int At) { return static_cast<unsigned>(static_cast<unsigned char>(P[At])) - '0'; };
  bool ok = separated(bytes(P), "0000-00-", "\0\0\0\0\xFF\0\0\xFF") &&
            separated(bytes(P + 8), "00 00:00", "\0\0\xFF\0\0\xFF\0\0") && P[16] == ':' && digit(17) <= 9 &&
            digit(18) <= 9 &&
            (Len == 19 || (P[19] == '.' && digit(20) <= 9 && digit(21) <= 9 && digit(22) <= 9));
  if (!ok) return false;
  auto number = [&](int At, int Digits) {
    unsigned v = 0;
    for (int k = At; k < At + Digits; ++k) v = v * 10 + digit(k);
    return static_cast<Word>(v);
  };
  const Word y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), n = number(14, 2),
             s = number(17, 2), z = Len == 23 ? number(20, 3) : 0;
  ok = Len == 19 || z != 0;
  if (!ok || mo < 1 || mo > 12) return false;
  // A day of a month is its first day's date and the days after it (the calendar is linear
  // within a month).
  const int key = y * 12 + mo - 1;
  TMonth& month = Months[static_cast<std::size_t>(key) % Months.size()];
  if (month.Key != key) {
    if (!TryEncodeDate(y, mo, 1, month.First)) return false;
    month.Key = key;
    month.Days = DaysInAMonth(y, mo);
  }
  TDateTime time = 0;
  if (d < 1 || d > month.Days || !TryEncodeTime(h, n, s, z, time)) return false;
  const TDateTime date = month.First + (d - 1);
  Value = date >= 0 ? date + time : date - time;
  return true;
}

void TSQLiteDataSet::ReadRecord(sqlite3_stmt* Stmt, TRecordValues& Values) {
  const int n = static_cast<int>(FColumnTypes.size());
  GV_ASSERT(n == FieldDefs().Count());
  Values.clear();
  Values.reserve(static_cast<std::size_t>(n + HiddenValueCount()));
  TAsRead asRead;
  for (int i = 0; i < n; ++i) {
    // The column's value, read here only: the connection is not shared between threads.
    sqlite3_value* value = sqlite3_column_value(Stmt, i);
    int t = sqlite3_value_type(value);
    if (t == SQLITE_NULL) {
      Values.emplace_back(Variant::Null());
      continue;
    }
    bool valid = true;
    bool same = true;  // the field value binds as the value read
    switch (FColumnTypes[static_cast<std::size_t>(i)]) {
      case ftString: {
        same = t == SQLITE_TEXT;  // a BLOB's bytes bind as text
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        Values.emplace_back(std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(value))));
        break;
      }
      case ftInteger: {
        sqlite3_int64 v = sqlite3_value_int64(value);
        valid = t == SQLITE_INTEGER && v >= INT32_MIN && v <= INT32_MAX;
        Values.emplace_back(static_cast<Integer>(v));
        break;
      }
      case ftLargeint:
        valid = t == SQLITE_INTEGER;
        Values.emplace_back(static_cast<Int64>(sqlite3_value_int64(value)));
        break;
      case ftFloat:
        valid = t == SQLITE_INTEGER || t == SQLITE_FLOAT;
        same = t == SQLITE_FLOAT;
        Values.emplace_back(sqlite3_value_double(value));
        break;
      case ftBoolean: {
        sqlite3_int64 v = sqlite3_value_int64(value);
        valid = t == SQLITE_INTEGER;
        same = v == 0 || v == 1;
        Values.emplace_back(v != 0);
        break;
      }
      case ftDateTime: {
        TDateTime d = 0;
        valid = t == SQLITE_TEXT;
        if (valid) {
          const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
          same = ReadWrittenISO(p, sqlite3_value_bytes(value), d, FMonths);
          valid = same || TryISOToDateTime(ColumnText(Stmt, i), d);
        }
        Values.emplace_back(Variant::FromDateTime(d));
        break;
      }
      default: valid = false; break;
    }
    if (!valid)
      DatabaseErrorFmt(dbconsts::SInvalidFieldValue, {FieldDefs()[i].Name, ColumnText(Stmt, i)}, this);
    if (!same && FKeyed) asRead.Keep(Stmt, i, t);
  }
  if (!FRowIdName.empty()) Values.emplace_back(static_cast<Int64>(sqlite3_column_int64(Stmt, n)));
  if (FKeyed) Values.push_back(asRead.Value());
}

std::size_t TSQLiteDataSet::AsReadIndex() const {
  return static_cast<std::size_t>(FieldDefs().Count() + (FRowIdName.empty() ? 0 : 1));
}

std::string TSQLiteDataSet::MatchCondition(int FirstParam) const {
  std::string where = KeyCondition(FirstParam);
  int param = FirstParam + (FRowIdName.empty() ? static_cast<int>(FKeyFields.size()) : 1);
  const TFieldDefs& defs = FieldDefs();
  for (int i = 0; i < defs.Count(); ++i) where += " AND " + QuoteIdent(defs[i].Name) + " IS ?" + IntToStr(param++);
  return where;
}

void TSQLiteDataSet::BindMatch(sqlite3_stmt* Stmt, int FirstParam, const TRecordValues& Record) {
  int param = FirstParam + BindKey(Stmt, FirstParam, Record);
  for (int i = 0; i < FieldDefs().Count(); ++i) BindValue(Stmt, param + i, Record[static_cast<std::size_t>(i)]);
  // Binding again replaces: the values their fields would not give back, as read.
  TAsRead::Bind(Stmt, param, Record[AsReadIndex()]);
}

std::string TSQLiteDataSet::KeyCondition(int FirstParam) const {
  if (!FRowIdName.empty()) return " WHERE " + FRowIdName + " = ?" + IntToStr(FirstParam);
  std::string where;
  const TFieldDefs& defs = FieldDefs();
  for (std::size_t i = 0; i < FKeyFields.size(); ++i)
    where += (i ? " AND " : " WHERE ") + QuoteIdent(defs[FKeyFields[i]].Name) + " IS ?" +
             IntToStr(FirstParam + static_cast<int>(i));
  return where;
}

int TSQLiteDataSet::BindKey(sqlite3_stmt* Stmt, int FirstParam, const TRecordValues& Record) {
  if (!FRowIdName.empty()) {
    BindValue(Stmt, FirstParam, Record[static_cast<std::size_t>(FieldDefs().Count())]);
    return 1;
  }
  for (std::size_t i = 0; i < FKeyFields.size(); ++i)
    BindValue(Stmt, FirstParam + static_cast<int>(i), Record[static_cast<std::size_t>(FKeyFields[i])]);
  return static_cast<int>(FKeyFields.size());
}

void TSQLiteDataSet::InternalPost(const TRecordValues* Old, TRecordValues& New) {
  TFieldDefs& defs = FieldDefs();
  std::vector<int> cols;
  for (int i = 0; i < defs.Count(); ++i) {
    const Variant& v = New[static_cast<std::size_t>(i)];
    if (Old ? v != (*Old)[static_cast<std::size_t>(i)] : !v.IsNull()) cols.push_back(i);
  }
  std::string sql;
  if (!Old) {
    if (cols.empty()) {
      sql = "INSERT INTO " + FQuotedTable + " DEFAULT VALUES";
    } else {
      std::string names, params;
      for (std::size_t i = 0; i < cols.size(); ++i) {
        names += (i ? ", " : "") + QuoteIdent(defs[cols[i]].Name);
        params += (i ? ", ?" : "?") + IntToStr(static_cast<int>(i) + 1);
      }
      sql = "INSERT INTO " + FQuotedTable + " (" + names + ") VALUES (" + params + ")";
    }
    sql += " RETURNING " + SelectList();
  } else if (cols.empty()) {
    // Nothing changed: only make sure the record is still there.
    sql = "SELECT " + SelectList() + " FROM " + FQuotedTable + KeyCondition(1);
  } else {
    sql = "UPDATE " + FQuotedTable + " SET ";
    for (std::size_t i = 0; i < cols.size(); ++i)
      sql += (i ? ", " : "") + QuoteIdent(defs[cols[i]].Name) + " = ?" + IntToStr(static_cast<int>(i) + 1);
    sql += MatchCondition(static_cast<int>(cols.size()) + 1) + " RETURNING " + SelectList();
  }
  TTransaction tx(*this);
  TRecordValues result;
  {
    TStatement s(*this, sql);
    for (std::size_t i = 0; i < cols.size(); ++i)
      BindValue(s.Get(), static_cast<int>(i) + 1, New[static_cast<std::size_t>(cols[i])]);
    if (Old && cols.empty()) BindKey(s.Get(), 1, *Old);
    else if (Old) BindMatch(s.Get(), static_cast<int>(cols.size()) + 1, *Old);
    if (!s.Step()) DatabaseError(LoadResString(dbconsts::SRecordChanged), this);
    ReadRecord(s.Get(), result);
    while (s.Step()) {
    }
  }
  if ((!Old || !cols.empty()) && HasTriggers()) {
    // RETURNING shows the row before AFTER triggers ran: read it again by its key. Without
    // triggers it is the row as stored, defaults and assigned keys included.
    TStatement s(*this, "SELECT " + SelectList() + " FROM " + FQuotedTable + KeyCondition(1));
    BindKey(s.Get(), 1, result);
    if (s.Step()) ReadRecord(s.Get(), result);
  }
  tx.Commit();
  New = std::move(result);
}

bool TSQLiteDataSet::HasTriggers() {
  TStatement s(*this, "SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE");
  sqlite3_bind_text(s.Get(), 1, FTable.c_str(), static_cast<int>(FTable.size()), SQLITE_STATIC);
  return s.Step();
}

void TSQLiteDataSet::InternalDelete(const TRecordValues& Record) {
  TTransaction tx(*this);
  {
    TStatement s(*this, "DELETE FROM " + FQuotedTable + MatchCondition(1));
    BindMatch(s.Get(), 1, Record);
    s.Step();
    if (sqlite3_changes(FDB) == 0) DatabaseError(LoadResString(dbconsts::SRecordChanged), this);
  }
  tx.Commit();
}

void TSQLiteDataSet::InternalRefresh() { ReplaceRecords(LoadRecords()); }

void TSQLiteDataSet::InternalClose() {
  sqlite3_finalize(FSelect);
  FSelect = nullptr;
  sqlite3_close(FDB);
  FDB = nullptr;
}

}  // namespace vcl
