#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace quillet {

class Database;

// One version of one record as the mirror holds it.
struct MirrorChange {
    QString name;        // the record's name, the same on every device
    int entity = 0;      // Entity::number of its type
    qint64 modified = 0; // when the change was made, ms since 1970 UTC
    QString author;      // the device that made it; breaks ties between equal times
    bool deleted = false;
    QByteArray fields; // JSON object, column name → value; empty for a deletion
    qint64 seq = 0;    // position in the mirror's order of writes

    // Whether this version wins over one made at `otherModified` by `otherAuthor`.
    bool isLaterThan(qint64 otherModified, const QString& otherAuthor) const {
        return modified != otherModified ? modified > otherModified : author > otherAuthor;
    }
};

// The store that several devices share: one SQLite file, "mirror.sqlite", in a folder that
// the user may keep inside a synced directory. It holds the latest version of every record
// (deletions as tombstones), each stamped with a sequence number so a device reads only what
// was written since it last looked. Each write also leaves a point (its last sequence number
// and a random tag) in a short history: a device that finds its last point missing knows the
// file was replaced by another copy (a sync tool picked another device's version, the mirror
// was recreated) and reads it all again. Every open is short-lived, so a replaced file is read
// afresh.
class MirrorStore {
public:
    enum class Status {
        Ready,       // open and of this build's format
        Unreachable, // folder or file can't be reached or opened now; try again later
        Unusable,    // not a mirror of this build (corrupt, foreign or of another format): leave it
    };

    // One state of the mirror: after the write that ended at `seq`.
    struct Point {
        qint64 seq = 0;
        QString tag;
        bool operator==(const Point&) const = default;
    };

    static constexpr const char* fileName = "mirror.sqlite";
    static constexpr int format = 1;
    // How many past points the history keeps; a device further behind reads everything.
    static constexpr int historyLength = 5000;

    // Whether opening creates the mirror's folder when it is missing (else the mirror is out
    // of reach then).
    enum class Folder { create, mustExist };
    // Opens the mirror in `folder`, creating the folder (as `folderCreation` says) and an empty
    // mirror when missing. Never throws; see status().
    explicit MirrorStore(const QString& folder, Folder folderCreation = Folder::create);
    ~MirrorStore();
    MirrorStore(const MirrorStore&) = delete;
    MirrorStore& operator=(const MirrorStore&) = delete;

    Status status() const { return status_; }
    // Why it is unreachable or unusable (naming the file or folder); empty while ready.
    QString problem() const { return problem_; }
    // The latest point, as read when opened.
    const Point& last() const { return last_; }

    struct Changes {
        std::vector<MirrorChange> changes; // in write order
        Point last;                        // the point up to which they go
        bool everything = false;           // `seen` was not in this mirror's history
        bool more = false;                 // later writes were left for another call
    };
    // Every change written after the point `seen`, or every record when `seen` is not in the
    // history. With a `limit`, and `seen` in the history, only the writes after it up to the
    // last point at most `limit` changes on (at least the next write, however large).
    // Throws StoreError.
    Changes changesSince(const Point& seen, qint64 limit = 0);

    struct WriteResult {
        Point before;
        Point after;
        std::vector<QString> written;
        // The mirror's own versions of the changes it refused because it holds a later one.
        std::vector<MirrorChange> later;
    };
    // Writes the changes in one transaction; a change is refused where the mirror already
    // holds a later version of that record. Throws StoreError.
    WriteResult write(const std::vector<MirrorChange>& changes);

    // Whether this object may go on being used: it is ready and the file at the mirror's path
    // is still the one it opened (a sync tool may have put another copy in its place, or the
    // file may be gone). Looks at the file only.
    bool isCurrent() const;
    // Reads the latest point again (see last()). Throws StoreError.
    void reread();

private:
    void fail(const QString& what);
    void refuse(const QString& why);

    std::unique_ptr<Database> db_;
    QString path_;
    Status status_ = Status::Unreachable;
    QString problem_;
    Point last_;
    // The file as opened (device and inode), to tell a replaced file.
    std::optional<std::pair<quint64, quint64>> opened_;
};

} // namespace quillet
