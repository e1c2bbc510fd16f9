#pragma once
// A stand-in for a file-sync tool between two computers' sync folders, for the mirror's tests:
// a thread that, at random moments, copies files one side lacks from the other, in pieces and
// in place (so a reader may meet a file half copied), files still being written included, and
// removes from one side what it copied there once the other side removed it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace quillet::test {

class FileSyncStandIn {
public:
    FileSyncStandIn(const QString& left, const QString& right, quint32 seed)
        : left_(left), right_(right), random_(seed) {
        thread_ = std::thread([this] { run(); });
    }
    ~FileSyncStandIn() {
        stop_ = true;
        thread_.join();
    }
    FileSyncStandIn(const FileSyncStandIn&) = delete;
    FileSyncStandIn& operator=(const FileSyncStandIn&) = delete;

    int copies() const { return copies_; }
    int removals() const { return removals_; }

private:
    void run() {
        while (!stop_) {
            pass(left_, right_, copiedRight_, copiedLeft_);
            pass(right_, left_, copiedLeft_, copiedRight_);
            sleepMs(random_.bounded(1, 30));
        }
    }

    // Relative paths of every file under `root`, hidden ones included.
    static std::set<QString> filesUnder(const QString& root) {
        std::set<QString> files;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.insert(QDir(root).relativeFilePath(it.next()));
        return files;
    }

    // Carries what `from` made itself (never a copy the tool put there) over to `to`.
    void pass(const QString& from, const QString& to, std::set<QString>& copiedThere,
              const std::set<QString>& copiedHere) {
        const std::set<QString> source = filesUnder(from);
        const std::set<QString> target = filesUnder(to);
        for (const QString& file : source) {
            if (stop_) return;
            if (copiedHere.count(file)) continue;
            const QFileInfo there(to + QLatin1Char('/') + file);
            const QFileInfo here(from + QLatin1Char('/') + file);
            if (target.count(file) && there.size() == here.size()) continue;
            if (random_.bounded(3u) == 0) continue; // not this time
            copy(here.filePath(), there.filePath());
            copiedThere.insert(file);
        }
        for (auto it = copiedThere.begin(); it != copiedThere.end();) {
            if (source.count(*it)) {
                ++it;
                continue;
            }
            QFile::remove(to + QLatin1Char('/') + *it);
            ++removals_;
            it = copiedThere.erase(it);
        }
    }

    // Copies in place, a piece at a time, with pauses between the pieces.
    void copy(const QString& from, const QString& to) {
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly)) return;
        const QByteArray data = in.readAll();
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile out(to);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        qsizetype at = 0;
        while (at < data.size()) {
            const qsizetype piece =
                std::min<qsizetype>(data.size() - at, 1 + random_.bounded(4096));
            out.write(data.constData() + at, piece);
            out.flush();
            at += piece;
            if (random_.bounded(4u) == 0) sleepMs(random_.bounded(1, 4));
        }
        ++copies_;
    }

    static void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    QString left_;
    QString right_;
    QRandomGenerator random_;
    std::set<QString> copiedRight_; // copied from left to right
    std::set<QString> copiedLeft_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> copies_ = 0;
    std::atomic<int> removals_ = 0;
    std::thread thread_;
};

} // namespace quillet::test
