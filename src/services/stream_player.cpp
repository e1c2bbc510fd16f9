#include "services/stream_player.h"
#include <algorithm>

namespace quillet {

namespace {

// Samples handed to the stream per write: short enough that stopping is never held up long.
constexpr std::size_t chunkSamples = 2048;

} // namespace

StreamPlayer::StreamPlayer(std::unique_ptr<SoundStream> stream, std::chrono::milliseconds idleTime)
    : stream_(std::move(stream)), idleTime_(idleTime), thread_([this] { run(); }) {}

StreamPlayer::~StreamPlayer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StreamPlayer::enqueue(SharedSound sound) {
    if (!sound || sound->empty()) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(sound));
    }
    wake_.notify_all();
}

void StreamPlayer::run() {
    std::unique_lock lock(mutex_);
    while (SharedSound sound = next(lock)) {
        lock.unlock();
        const bool played = play(*sound);
        lock.lock();
        if (!played && !open_) queue_.clear(); // no server now: later plays try again
    }
    if (open_) stream_->close();
}

SharedSound StreamPlayer::next(std::unique_lock<std::mutex>& lock) {
    const auto ready = [this] { return stopping_ || !queue_.empty(); };
    if (open_) {
        if (!wake_.wait_for(lock, idleTime_, ready)) {
            stream_->close(); // hands the server its stream back while nothing plays
            open_ = false;
        }
    }
    wake_.wait(lock, ready);
    if (stopping_) return nullptr;
    SharedSound sound = std::move(queue_.front());
    queue_.pop_front();
    return sound;
}

bool StreamPlayer::play(const SoundBuffer& sound) {
    // An open stream may have broken while idle: it fails at its first write, and one fresh
    // stream is tried for the same sound.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!open_) open_ = stream_->open();
        if (!open_) return false;
        if (writeAll(sound)) return true;
        stream_->close();
        open_ = false;
        if (stopping_) return false;
    }
    return false;
}

bool StreamPlayer::writeAll(const SoundBuffer& sound) {
    for (std::size_t at = 0; at < sound.size(); at += chunkSamples) {
        if (stopping_) return false;
        if (!stream_->write(sound.data() + at, std::min(chunkSamples, sound.size() - at)))
            return false;
    }
    return true;
}

} // namespace quillet
