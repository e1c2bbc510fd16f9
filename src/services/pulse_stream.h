#pragma once
#include "services/sound_stream.h"

struct pa_simple;

namespace quillet {

// A playback stream on the PulseAudio server (also served by PipeWire), through libpulse's
// simple API. Each open() connects anew, so a server that started late or restarted is found.
class PulseStream : public SoundStream {
public:
    explicit PulseStream(int sampleRate);
    ~PulseStream() override;

    bool open() override;
    bool write(const float* samples, std::size_t count) override;
    void close() override;

private:
    int sampleRate_;
    pa_simple* connection_ = nullptr;
};

} // namespace quillet
