/*
 * Wraps SQLite. Database owns a connection and keeps a cache of prepared statements, lent out as
 * CachedStatement. Statement wraps one prepared statement and turns failures into StoreError
 * through Database::fail. Transaction and ReadTransaction bracket work between BEGIN and a commit
 * or rollback. Every CachedStatement must end before its Database does, since it clears a flag
 * inside the cache that the destructor frees.
 */
#include "model/sqlite_handle.h"
#include "model/store_error.h"

namespace quillet {

QString keyArray(const std::vector<qint64>& keys) {
    QByteArray text = "[";
    for (const qint64 key : keys)
        text += QByteArray::number(key) + ',';
    // Each key adds a trailing comma, and the last comma is overwritten with the closing bracket,
    // so {3, 7} becomes [3,7]. An empty list has no comma to overwrite, so the bracket is appended
    // to give [].
    if (keys.empty())
        text += ']';
    else
        text.back() = ']';
    return QString::fromLatin1(text);
}

namespace {

// Before the library's first use: without memory statistics, SQLite's allocations take no
// process-wide lock (every statement step allocates).
void configureLibraryOnce() {
    // The function-local static runs the lambda once, on the first call in the process.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); // refused once already in use: harmless
        return true;
    }();
    Q_UNUSED(configured);
}

} // namespace

Database::Database(const QString& path, Mode mode) {
    configureLibraryOnce();
    // With NOMUTEX, SQLite takes no lock for this connection, so one Database must not be used
    // from two threads at once.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(text + QStringLiteral(" (") + path + QStringLiteral(")"), code);
    }
    // Extended codes make StoreError and lastFailureCode carry the detailed result. The busy
    // timeout waits up to 3000 ms for another connection's lock before a call fails.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 3000);
}

Database::~Database() {
    cache_.clear(); // every statement is finalized before its connection closes
    sqlite3_close_v2(db_);
}

CachedStatement Database::cached(StatementKey key, const std::function<QByteArray()>& sql) {
    CacheEntry& entry = cache_[key];
    // Prepared lazily: sql() is called only when the key has no statement yet, or when its
    // statement is already on loan.
    if (!entry.statement) {
        try {
            entry.statement = std::make_unique<Statement>(*this, sql().constData());
        } catch (...) {
            // Removes the empty entry that operator[] created, so the next call tries to prepare
            // again instead of finding a null statement.
            cache_.erase(key);
            throw;
        }
    }
    // A nested use of the same key, such as a second query while the first is still stepping, gets
    // a freshly prepared statement of its own. The loaned one is left undisturbed.
    if (entry.onLoan)
        return CachedStatement(nullptr, nullptr,
                               std::make_unique<Statement>(*this, sql().constData()));
    // Reset and cleared here as well as on return, so the statement starts at its first row with
    // no stale bindings.
    entry.statement->reset();
    entry.onLoan = true;
    return CachedStatement(entry.statement.get(), &entry.onLoan, nullptr);
}

CachedStatement Database::cached(const char* sql) {
    // Keyed by the literal's address with part 0, so equal texts at different addresses get
    // separate entries.
    return cached({sql}, [sql] { return QByteArray(sql); });
}

CachedStatement::CachedStatement(Statement* statement, bool* onLoan, std::unique_ptr<Statement> own)
    : statement_(own ? own.get() : statement), onLoan_(onLoan), own_(std::move(own)) {}

CachedStatement::~CachedStatement() {
    // An owned statement is finalised through own_ and has no cache flag to clear.
    if (own_) return;
    statement_->reset();
    *onLoan_ = false;
}

void Database::exec(const char* sql) {
    char* error = nullptr;
    // Runs every statement in the text. SQLite allocates error, so it is freed once its text has
    // been copied.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        lastFailure_ = sqlite3_extended_errcode(db_);
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(db_));
        sqlite3_free(error);
        throw StoreError(text, lastFailure_);
    }
}

QString Database::errorText() const {
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

void Database::fail(const QString& what) const {
    lastFailure_ = sqlite3_extended_errcode(db_);
    throw StoreError(what.isEmpty() ? errorText() : what + QStringLiteral(": ") + errorText(),
                     lastFailure_);
}

Statement::Statement(const Database& db, const char* sql) : db_(db) {
    // A failed prepare throws through fail, carrying the connection's message and code.
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) db.fail({});
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
}
void Statement::bind(int index, qint64 value) {
    sqlite3_bind_int64(stmt_, index, value);
}
void Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
}
void Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is freed when this method returns.
    sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}
void Statement::bind(int index, const QByteArray& blob) {
    sqlite3_bind_blob(stmt_, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.fail({});
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
bool Statement::isInteger(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER;
}
qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}
QString Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // column_text is called before column_bytes, so the length counts the text in the form just
    // fetched.
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}
QByteArrayView Statement::utf8(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QByteArrayView(data, sqlite3_column_bytes(stmt_, column));
}
QByteArray Statement::blob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    // A NULL column gives a null pointer and 0 bytes, which read as an empty array.
    return QByteArray(data, sqlite3_column_bytes(stmt_, column));
}

Transaction::Transaction(Database& db) : db_(db) {
    // IMMEDIATE takes the write lock at the start, so any wait for the lock happens here rather
    // than at the first write.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    // If COMMIT throws, open_ stays true and the destructor rolls back.
    db_.exec("COMMIT");
    open_ = false;
}

ReadTransaction::ReadTransaction(Database& db) : db_(db) {
    db_.exec("BEGIN");
}

ReadTransaction::~ReadTransaction() {
    // Always rolls back, ignoring the result, since nothing was written.
    sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace quillet
