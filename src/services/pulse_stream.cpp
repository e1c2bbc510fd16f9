#include "services/pulse_stream.h"
#include <cstdint>
#include <pulse/simple.h>

namespace quillet {

namespace {

// How much the server buffers ahead of what is heard: small, so a sound starts within a few
// tens of milliseconds of being written.
constexpr pa_usec_t bufferedAhead = 50'000;
constexpr std::uint32_t serverDefault = std::uint32_t(-1);

} // namespace

PulseStream::PulseStream(int sampleRate) : sampleRate_(sampleRate) {}

PulseStream::~PulseStream() {
    close();
}

bool PulseStream::open() {
    close();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, std::uint32_t(sampleRate_), 1};
    pa_buffer_attr buffer{};
    buffer.maxlength = serverDefault;
    buffer.tlength = std::uint32_t(pa_usec_to_bytes(bufferedAhead, &spec));
    buffer.prebuf = serverDefault;
    buffer.minreq = serverDefault;
    buffer.fragsize = serverDefault;
    int error = 0;
    connection_ = pa_simple_new(nullptr, "Quillet", PA_STREAM_PLAYBACK, nullptr, "Sounds", &spec,
                                nullptr, &buffer, &error);
    return connection_ != nullptr;
}

bool PulseStream::write(const float* samples, std::size_t count) {
    if (!connection_) return false;
    int error = 0;
    return pa_simple_write(connection_, samples, count * sizeof(float), &error) == 0;
}

void PulseStream::close() {
    if (!connection_) return;
    pa_simple_free(connection_);
    connection_ = nullptr;
}

} // namespace quillet
