// Playing queued sounds on a thread of their own through a stream that may fail and recover.
#include "services/stream_player.h"
#include "test_support.h"
#include <QSemaphore>

using namespace quillet;

namespace {

// A sound server stand-in: it can be away (open fails), drop an open stream (the next write
// fails), or hold a write until released. Called on the player's thread.
struct FakeStream : SoundStream {
    struct Log {
        std::mutex mutex;
        bool serverUp = true;
        bool dropStream = false; // the open stream broke; cleared by the next open
        bool holdWrites = false; // each write waits for `release`
        int writeMs = 0;         // how long each write takes
        int opens = 0;           // attempts, successful or not
        int closes = 0;
        std::vector<float> heard; // every sample written, in order
        QSemaphore release;
        QSemaphore writing; // one token per write that started
    };
    std::shared_ptr<Log> log;
    bool open_ = false;

    explicit FakeStream(std::shared_ptr<Log> l) : log(std::move(l)) {}
    bool open() override {
        std::lock_guard lock(log->mutex);
        ++log->opens;
        log->dropStream = false;
        open_ = log->serverUp;
        return open_;
    }
    bool write(const float* samples, std::size_t count) override {
        log->writing.release();
        bool hold;
        int ms;
        {
            std::lock_guard lock(log->mutex);
            hold = log->holdWrites;
            ms = log->writeMs;
        }
        if (hold) log->release.acquire();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        std::lock_guard lock(log->mutex);
        if (!open_ || !log->serverUp || log->dropStream) return false;
        log->heard.insert(log->heard.end(), samples, samples + count);
        return true;
    }
    void close() override {
        std::lock_guard lock(log->mutex);
        ++log->closes;
        open_ = false;
    }
};

SharedSound sound(std::size_t frames, float value) {
    return std::make_shared<const SoundBuffer>(frames, value);
}

} // namespace

class StreamPlayerTest : public QObject {
    Q_OBJECT
    std::shared_ptr<FakeStream::Log> log;

    std::unique_ptr<StreamPlayer> player(std::chrono::milliseconds idle = std::chrono::seconds(5)) {
        return std::make_unique<StreamPlayer>(std::make_unique<FakeStream>(log), idle);
    }
    template <typename F> bool logShows(F condition) {
        return test::waitUntil([&] {
            std::lock_guard lock(log->mutex);
            return condition(*log);
        });
    }
    std::vector<float> heard() {
        std::lock_guard lock(log->mutex);
        return log->heard;
    }

private slots:
    void init() { log = std::make_shared<FakeStream::Log>(); }

    void soundsPlayWholeAndInOrderOnOneStream() {
        auto p = player();
        p->enqueue(sound(5000, 1));
        p->enqueue(sound(3, 2));
        p->enqueue(sound(4100, 3));
        QVERIFY(logShows([](auto& l) { return l.heard.size() == 9103; }));
        std::vector<float> expected(5000, 1);
        expected.insert(expected.end(), 3, 2);
        expected.insert(expected.end(), 4100, 3);
        QCOMPARE(heard(), expected);
        QCOMPARE(log->opens, 1);
    }

    void enqueueReturnsWhileTheServerHoldsAWrite() {
        log->holdWrites = true;
        auto p = player();
        p->enqueue(sound(10, 1));
        QVERIFY(log->writing.tryAcquire(1, 3000)); // the player is stuck in the server
        p->enqueue(sound(10, 2));                  // and the caller is not
        p->enqueue(sound(10, 3));
        log->release.release(100);
        QVERIFY(logShows([](auto& l) { return l.heard.size() == 30; }));
        QCOMPARE(heard().back(), 3.0f);
    }

    void playsAfterTheServerAppears() {
        log->serverUp = false;
        auto p = player();
        p->enqueue(sound(10, 1));
        QVERIFY(logShows([](auto& l) { return l.opens == 1; }));
        p->enqueue(sound(10, 2)); // each play tries again
        QVERIFY(logShows([](auto& l) { return l.opens == 2; }));
        {
            std::lock_guard lock(log->mutex);
            log->serverUp = true;
        }
        p->enqueue(sound(10, 3));
        QVERIFY(logShows([](auto& l) { return l.heard.size() == 10; }));
        QCOMPARE(heard(), std::vector<float>(10, 3)); // the failed ones are not played late
    }

    void streamThatBrokeWhileIdleIsOpenedAgainForTheSameSound() {
        auto p = player();
        p->enqueue(sound(10, 1));
        QVERIFY(logShows([](auto& l) { return l.heard.size() == 10; }));
        {
            std::lock_guard lock(log->mutex);
            log->dropStream = true; // the server restarted meanwhile
        }
        p->enqueue(sound(10, 2));
        QVERIFY(logShows([](auto& l) { return l.heard.size() == 20; }));
        QCOMPARE(log->opens, 2);
        QCOMPARE(heard().back(), 2.0f);
    }

    void idleStreamIsClosedAndOpenedAgainForTheNextSound() {
        auto p = player(std::chrono::milliseconds(30));
        p->enqueue(sound(10, 1));
        QVERIFY(logShows([](auto& l) { return l.closes == 1; }));
        p->enqueue(sound(10, 2));
        QVERIFY(logShows([](auto& l) { return l.heard.size() == 20; }));
        QCOMPARE(log->opens, 2);
    }

    void stoppingCutsALongSoundShort() {
        log->writeMs = 20;
        auto p = player();
        p->enqueue(sound(100000, 1)); // about a second of writes
        QVERIFY(log->writing.tryAcquire(1, 3000));
        p.reset(); // returns without writing the rest
        QVERIFY(heard().size() < 100000);
    }
};

QUILLET_TEST_MAIN(StreamPlayerTest)
#include "test_stream_player.moc"
