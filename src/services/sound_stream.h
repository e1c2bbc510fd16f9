#pragma once
#include <cstddef>

namespace quillet {

// One playback stream to the sound server, used from a single thread. Every call may block
// (connecting, or waiting for room in the server's buffer); none throws.
class SoundStream {
public:
    virtual ~SoundStream() = default;
    // Connects and opens the stream (mono float samples); false when the server can't be
    // reached or refuses.
    virtual bool open() = 0;
    // Writes `count` samples behind the ones written before, which makes them play gaplessly;
    // returns once the server has taken them. False when the stream broke (the server went
    // away); the stream must be closed then.
    virtual bool write(const float* samples, std::size_t count) = 0;
    // Closes an open stream; what was written and not yet heard is dropped.
    virtual void close() = 0;
};

} // namespace quillet
