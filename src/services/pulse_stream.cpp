#include "services/pulse_stream.h"
#include <cstdint>
#include <dlfcn.h>
#include <mutex>
#include <pulse/simple.h>

namespace quillet {

namespace {

// libpulse-simple, loaded at the first sound rather than with the program: it brings the sound
// server's client library and its codecs, which would otherwise slow every start.
struct PulseLibrary {
    decltype(&pa_simple_new) simpleNew = nullptr;
    decltype(&pa_simple_write) simpleWrite = nullptr;
    decltype(&pa_simple_free) simpleFree = nullptr;
    decltype(&pa_usec_to_bytes) usecToBytes = nullptr;

    bool isLoaded() const { return simpleNew && simpleWrite && simpleFree && usecToBytes; }

    // The library, loaded once for the process; not loaded when it is missing.
    static const PulseLibrary& shared() {
        static PulseLibrary library;
        static std::once_flag once;
        std::call_once(once, [] {
            // Kept open for the rest of the process.
            void* handle = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!handle) return;
            // pa_usec_to_bytes lives in libpulse, which libpulse-simple loads with it.
            library.simpleNew =
                reinterpret_cast<decltype(&pa_simple_new)>(dlsym(handle, "pa_simple_new"));
            library.simpleWrite =
                reinterpret_cast<decltype(&pa_simple_write)>(dlsym(handle, "pa_simple_write"));
            library.simpleFree =
                reinterpret_cast<decltype(&pa_simple_free)>(dlsym(handle, "pa_simple_free"));
            library.usecToBytes =
                reinterpret_cast<decltype(&pa_usec_to_bytes)>(dlsym(handle, "pa_usec_to_bytes"));
        });
        return library;
    }
};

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
    const PulseLibrary& pulse = PulseLibrary::shared();
    if (!pulse.isLoaded()) return false; // no sound server client: as if none were reachable
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, std::uint32_t(sampleRate_), 1};
    pa_buffer_attr buffer{};
    buffer.maxlength = serverDefault;
    buffer.tlength = std::uint32_t(pulse.usecToBytes(bufferedAhead, &spec));
    buffer.prebuf = serverDefault;
    buffer.minreq = serverDefault;
    buffer.fragsize = serverDefault;
    int error = 0;
    connection_ = pulse.simpleNew(nullptr, "Quillet", PA_STREAM_PLAYBACK, nullptr, "Sounds", &spec,
                                  nullptr, &buffer, &error);
    return connection_ != nullptr;
}

bool PulseStream::write(const float* samples, std::size_t count) {
    if (!connection_) return false;
    int error = 0;
    return PulseLibrary::shared().simpleWrite(connection_, samples, count * sizeof(float),
                                              &error) == 0;
}

void PulseStream::close() {
    if (!connection_) return;
    PulseLibrary::shared().simpleFree(connection_);
    connection_ = nullptr;
}

} // namespace quillet
