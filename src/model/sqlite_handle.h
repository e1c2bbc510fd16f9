#pragma once
#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace quillet {

class Statement;
class CachedStatement;

// `keys` as a JSON array, for a statement that reads them with json_each: one statement over
// many rows instead of one per row.
QString keyArray(const std::vector<qint64>& keys);

// Owns one SQLite connection. Every call that fails throws StoreError with SQLite's message.
class Database {
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };
    Database(const QString& path, Mode mode);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    void exec(const char* sql);
    QString errorText() const;
    [[noreturn]] void fail(const QString& what) const;
    // SQLite's (extended) result code behind the last StoreError thrown for this connection.
    int lastFailureCode() const { return lastFailure_; }

    // What a cached statement is found by: an owner (an entity, or a fixed text itself) and a
    // number that tells its statements apart.
    struct StatementKey {
        const void* owner;
        quint64 part = 0;
        bool operator==(const StatementKey&) const = default;
    };
    // The connection's statement for `key`, prepared from the text `sql()` makes the first time
    // the key is asked for and reused after (prepare-or-reset). Throws StoreError when it can't
    // be prepared.
    CachedStatement cached(StatementKey key, const std::function<QByteArray()>& sql);
    // The same for a fixed text, found by its address: `sql` must be a string literal.
    CachedStatement cached(const char* sql);
    // A built text has no lasting address to be found by: use a key.
    CachedStatement cached(const QByteArray& sql) = delete;

private:
    friend class CachedStatement;
    struct KeyHash {
        size_t operator()(const StatementKey& key) const noexcept {
            return qHashMulti(0, key.owner, key.part);
        }
    };
    struct CacheEntry {
        std::unique_ptr<Statement> statement;
        bool onLoan = false;
    };

    sqlite3* db_ = nullptr;
    mutable int lastFailure_ = SQLITE_OK;
    std::unordered_map<StatementKey, CacheEntry, KeyHash> cache_; // nodes stay put while on loan
};

// Owns one prepared statement; values are always bound, never spliced into the text.
class Statement {
public:
    Statement(const Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bindNull(int index);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString& value);
    void bind(int index, const QByteArray& blob);
    // True while a row is available; false when done. Throws on error.
    bool step();
    void reset();

    bool isNull(int column) const;
    // Whether the column holds an integer (not text, a real, a blob or NULL).
    bool isInteger(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The column's text as UTF-8, in place: valid until the statement steps or resets.
    QByteArrayView utf8(int column) const;
    QByteArray blob(int column) const;

private:
    const Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A statement of a connection's cache, on loan for one use: handed out with its bindings
// cleared, and reset when the loan ends, so no read stays open between uses. A text asked for
// again while its statement is on loan gets a statement of its own for that loan.
class CachedStatement {
public:
    ~CachedStatement();
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    Statement& operator*() const { return *statement_; }
    Statement* operator->() const { return statement_; }

private:
    friend class Database;
    CachedStatement(Statement* statement, bool* onLoan, std::unique_ptr<Statement> own);

    Statement* statement_;
    bool* onLoan_;                   // the cache entry's flag; null for a statement of its own
    std::unique_ptr<Statement> own_; // set when the cached one was already on loan
};

// RAII transaction: rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool open_ = true;
};

// RAII read transaction: every read inside it sees one state of the file; it writes nothing
// and ends with a rollback.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Database& db_;
};

} // namespace quillet
