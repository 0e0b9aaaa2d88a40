// A thin reference-counted wrapper over SQLite's UTF-16 interface: a connection (SQLite3) and its
// prepared statements (SQLite3Statement). Calls return SQLite's own result codes.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "lib/combase.h"

class SQLite3Statement;

inline constexpr win::IID IID_SQLite3 = {0x332cd012, 0x7fd6, 0x44b9, {0x88, 0x58, 0x2d, 0x56, 0x1f, 0x41, 0xf8, 0xe5}};
inline constexpr win::IID IID_SQLite3Statement = {
    0x42a76924, 0x6a38, 0x423c, {0x8f, 0x86, 0xa2, 0x35, 0x33, 0xf5, 0xf5, 0x4c}};

// How long a file that another connection holds is waited for: each try waits up to `timeoutMs`
// (SQLite's busy timeout), and a call tries `retries` more times before it gives SQLITE_BUSY.
struct BusyLimit {
  int timeoutMs;
  int retries;
};
inline constexpr BusyLimit kDefaultBusyLimit = {1000, 2};  // about 3 s in all

// One connection; made with one reference. The connection is closed by Close or by the last Release.
// Every step, transaction start and transaction end waits for a busy file within the busy limit.
class SQLite3 : public CComBaseT {
 public:
  SQLite3();

  // The busy limit, for this connection and those it opens later.
  void SetBusyLimit(BusyLimit limit);

  // Opens (or creates) the database file. The connection must be closed. On failure the result is
  // not SQLITE_OK and the connection stays closed.
  [[nodiscard]] int Open(const char16_t* path);
  void Close();
  bool IsOpen() const { return m_pDB != nullptr; }

  // "BEGIN;" for reading, "BEGIN IMMEDIATE;" for writing (the file is taken for writing at once, so
  // no later step has to wait for it); then "COMMIT;" or "ROLLBACK;". After a failed COMMIT the
  // transaction is still open.
  enum Access { kRead, kWrite };
  [[nodiscard]] int BeginTransaction(Access access);
  int EndTransaction(bool commit);

  // The rows changed by the last INSERT, UPDATE or DELETE.
  int Changes() const;
  // Whether a transaction is open (also after a failed COMMIT).
  bool InTransaction() const;

  // Makes and prepares a statement; on success hands it out with one reference, otherwise sets
  // `out` to null and returns the failed code.
  [[nodiscard]] int CreateStatement(SQLite3Statement** out, const char16_t* sql);

  // The connection's last error text ("out of memory" style text when closed) and result code.
  const char16_t* ErrorMessage() const;
  int ErrorCode() const;
  // SQLite's text for a result code.
  static std::u16string ResultText(int code);

  sqlite3* Handle() const { return m_pDB; }

  win::HRESULT InnerQueryInterface(const win::IID& iid, void** out) override;

 protected:
  ~SQLite3() override;

 private:
  [[nodiscard]] int ExecWithinLimit(const char* sql);

  sqlite3* m_pDB = nullptr;
  BusyLimit m_busyLimit = kDefaultBusyLimit;

  friend class SQLite3Statement;
};

// One prepared statement; holds a reference on its connection.
class SQLite3Statement : public CComBaseT {
 public:
  explicit SQLite3Statement(SQLite3* owner);

  // Prepares the SQL text (UTF-16, up to its terminator). The statement must not be prepared yet.
  [[nodiscard]] int Prepare(const char16_t* sql);
  // One step, waiting for a busy file within the connection's busy limit.
  [[nodiscard]] int Step();
  int Reset();
  int ClearBindings();

  // Parameters count from 1. Blobs and texts are bound without a copy: they must live until the
  // statement has stepped and its bindings are cleared.
  [[nodiscard]] int BindInt(int index, int32_t value);
  [[nodiscard]] int BindBlob(int index, const void* data, int size);
  [[nodiscard]] int BindText(int index, const char16_t* text);

  // Columns count from 0; valid after a step has returned SQLITE_ROW. A NULL blob is null with 0 bytes.
  int32_t ColumnInt(int column);
  const void* ColumnBlob(int column);
  int ColumnBytes(int column);

  win::HRESULT InnerQueryInterface(const win::IID& iid, void** out) override;

 protected:
  ~SQLite3Statement() override;

 private:
  sqlite3_stmt* m_pStmt = nullptr;
  SQLite3* m_pOwner;
};
