// A dataset over an SQLite database file: a table (editable when it has a rowid or a primary
// key) or a read-only query with bound parameters.
//
// Column types map to fields by their declared type: BOOL -> TBooleanField (0/1), DATE or
// TIME -> TDateTimeField (ISO-8601 text), BIGINT/INT8/INT64 and the rowid alias ->
// TLargeintField, other INT -> TIntegerField, CHAR/CLOB/TEXT or none -> TStringField, BLOB
// columns are left out, anything else -> TFloatField. A BLOB stored in a text column reads as
// its bytes (and is matched as the BLOB it is). A stored value that does not fit its field
// (text in an integer column, a date-time that is not ISO-8601) fails the open clearly.
//
// Posting and deleting write through prepared statements with bound values only, each in one
// transaction, keyed by the rowid (or by the primary key of a table without rowid) and matching
// every column's value as it was read, so another connection's change or a reused rowid is
// never overwritten. Only the changed columns are updated; a new record leaves its null columns
// to the table's defaults. The record is read back by the posting statement itself (assigned
// keys, defaults), and once more after it when the table has triggers. A record that is gone from the table or was changed since it was read
// fails with "Record not found or changed by another user"; a failed post or delete changes
// nothing in the database and leaves the dataset in its state.
//
// The dataset can be modified only over a database it can write: not opened read-only, and
// neither the file nor its folder (where the journal goes) write-protected. A query must be one
// statement that only reads; anything after it but blanks and comments refuses the query.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <tembrel/platform/db/DB.h>

struct sqlite3;
struct sqlite3_stmt;

namespace vcl {

namespace dbconsts {
extern const TResourceString STableNotFound;       // "Table '%s' not found"
extern const TResourceString SInvalidFieldValue;   // "Field '%s' holds an invalid value: '%s'"
extern const TResourceString SNoTableOrSQL;        // "No table name or SQL given"
extern const TResourceString SSingleReadStatement; // "The SQL must be a single statement that only reads"
extern const TResourceString SCannotOpenDatabase;  // "Cannot open database \"%s\": %s"
extern const TResourceString SDatabaseLocked;      // "Database \"%s\" is locked by another program"
extern const TResourceString SInvalidBusyTimeout;  // "%d is not a valid busy timeout in milliseconds"
}  // namespace dbconsts

class TSQLiteDataSet : public TDataSet {
public:
  void Create(TComponent* AOwner) override;

  // The database file; it must exist. Changed only while closed, as are the others.
  const std::string& DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const std::string& Value);
  const std::string& TableName() const { return FTableName; }
  void SetTableName(const std::string& Value);
  // A query used instead of a table; its parameters (?1, ?2, ... or ?) are bound from Params.
  const std::string& SQL() const { return FSQL; }
  void SetSQL(const std::string& Value);
  const std::vector<Variant>& Params() const { return FParams; }
  void SetParams(std::vector<Variant> Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // How long a statement waits for another connection's lock on the file, in milliseconds (0:
  // not at all); then it fails with "Database \"<DatabaseName>\" is locked by another program".
  // Takes effect at once, also while open; a value below 0 raises EDatabaseError.
  int BusyTimeout() const { return FBusyTimeout; }
  void SetBusyTimeout(int Value);

  bool CanModify() const override { return Active() && !FReadOnly && FKeyed && FWritable; }

protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalPost(const TRecordValues* Old, TRecordValues& New) override;
  void InternalDelete(const TRecordValues& Record) override;
  void InternalRefresh() override;

private:
  class TStatement;
  class TTransaction;
  void OpenDatabase();
  void OpenTable();
  void OpenQuery();
  std::vector<TRecordValues> LoadRecords();
  void ReadRecord(sqlite3_stmt* Stmt, TRecordValues& Values);
  std::string SelectList() const;
  std::string KeyCondition(int FirstParam) const;
  int BindKey(sqlite3_stmt* Stmt, int FirstParam, const TRecordValues& Record);
  std::string MatchCondition(int FirstParam) const;
  void BindMatch(sqlite3_stmt* Stmt, int FirstParam, const TRecordValues& Record);
  // Where a record keeps the values as read that its fields do not hold.
  std::size_t AsReadIndex() const;
  // True when a trigger is defined on the table (it may change a row after it is written).
  bool HasTriggers();
  // Months read before, each at its number (year * 12 + month - 1) modulo the count: its
  // first day's date and its number of days.
  struct TMonth {
    int Key = -1;
    Word Days = 0;
    TDateTime First = 0;
  };
  using TMonths = std::array<TMonth, 256>;  // some 21 years
  static bool ReadWrittenISO(const char* P, int Len, TDateTime& Value, TMonths& Months);
  void Exec(const char* SQL);
  [[noreturn]] void SQLiteError();

  std::string FDatabaseName;
  std::string FTableName;
  std::string FSQL;
  std::vector<Variant> FParams;
  sqlite3* FDB = nullptr;
  sqlite3_stmt* FSelect = nullptr;
  std::string FTable;            // the table's name as the schema spells it
  std::string FQuotedTable;
  std::string FRowIdName;        // the rowid's name when records are keyed by it
  std::vector<int> FKeyFields;   // field definitions of the primary key otherwise
  bool FKeyed = false;
  bool FWritable = false;        // the open database can be written
  bool FReadOnly = false;
  int FBusyTimeout = 5000;
  std::vector<TFieldType> FColumnTypes;  // the field definitions' types, read once per open
  TMonths FMonths;
};

}  // namespace vcl
