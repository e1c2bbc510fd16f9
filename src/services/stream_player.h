#pragma once
#include "services/chime.h"
#include "services/sound_stream.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace quillet {

// Plays queued sounds one after another through a SoundStream on a thread of its own, so the
// caller never waits for the sound server. The stream is opened at the first sound, kept while
// sounds follow, and closed after `idleTime` without one. When it can't be opened the sound is
// dropped, and so is anything queued behind it (it would only be heard late); the next sound
// tries again. A stream that broke while idle (the server restarted) is opened afresh once for
// the sound that found it broken.
class StreamPlayer : public ChimeOutput {
public:
    explicit StreamPlayer(std::unique_ptr<SoundStream> stream,
                          std::chrono::milliseconds idleTime = std::chrono::seconds(5));
    // Stops the thread; a sound still being written is cut short.
    ~StreamPlayer() override;
    StreamPlayer(const StreamPlayer&) = delete;
    StreamPlayer& operator=(const StreamPlayer&) = delete;

    // Queues the sound and returns at once.
    void enqueue(SharedSound sound) override;

private:
    void run();
    // Waits for the next sound; closes the stream when none comes within idleTime_. Returns
    // none when stopping. Called with `lock` held.
    SharedSound next(std::unique_lock<std::mutex>& lock);
    // Plays one sound, opening the stream as needed; false when it could not be played.
    bool play(const SoundBuffer& sound);
    bool writeAll(const SoundBuffer& sound);

    std::unique_ptr<SoundStream> stream_;
    const std::chrono::milliseconds idleTime_;
    bool open_ = false; // touched by the player thread only
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<SharedSound> queue_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_; // last, so it starts once everything above exists
};

} // namespace quillet
