#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <sqlite3.h>

namespace quillet {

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

private:
    sqlite3* db_ = nullptr;
    mutable int lastFailure_ = SQLITE_OK;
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
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    const Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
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

} // namespace quillet
