#include "services/chime.h"
#include "model/settings.h"
#include "services/pulse_stream.h"
#include "services/stream_player.h"
#include <cmath>
#include <numbers>

namespace quillet {

Chime::Chime(std::unique_ptr<ChimeOutput> output) : output_(std::move(output)) {}

Chime::~Chime() = default;

Chime& Chime::shared() {
    static Chime* instance = new Chime(std::make_unique<StreamPlayer>(
        std::make_unique<PulseStream>(sampleRate))); // kept for the run
    return *instance;
}

bool Chime::soundOn() {
    return Settings::shared().soundOn();
}

void Chime::play(bool bloom) {
    if (!soundOn()) return; // the sound server is not even contacted
    output_->enqueue(bloom ? this->bloom() : ding());
}

SharedSound Chime::ding() {
    if (!ding_)
        ding_ = std::make_shared<const SoundBuffer>(makeBuffer(dingFrequencies(), dingDuration, 0));
    return ding_;
}

SharedSound Chime::bloom() {
    if (!bloom_)
        bloom_ = std::make_shared<const SoundBuffer>(
            makeBuffer(bloomFrequencies(), bloomDuration, bloomStagger));
    return bloom_;
}

const std::vector<double>& Chime::dingFrequencies() {
    static const std::vector<double> notes{1318.5}; // E6
    return notes;
}

const std::vector<double>& Chime::bloomFrequencies() {
    static const std::vector<double> notes{523.25, 659.25, 783.99, 1046.5}; // C5 E5 G5 C6
    return notes;
}

qsizetype Chime::frameCount(qsizetype notes, double duration, double stagger) {
    return qsizetype((double(notes) * stagger + duration) * sampleRate);
}

qsizetype Chime::noteStart(qsizetype index, double stagger) {
    return qsizetype(double(index) * (stagger * sampleRate));
}

double Chime::noteSample(double frequency, double t) {
    const double w = 2 * std::numbers::pi * frequency;
    // The fundamental and two inharmonic partials that die away faster, as a struck bell.
    const double tone = std::sin(w * t) + 0.4 * std::sin(2.76 * w * t) * std::exp(-6 * t) +
                        0.2 * std::sin(5.4 * w * t) * std::exp(-10 * t);
    // A 5 ms linear attack, then an exponential decay.
    const double envelope = std::min(200 * t, 1.0) * std::exp(-4 * t);
    return envelope * tone * 0.12;
}

SoundBuffer Chime::makeBuffer(const std::vector<double>& frequencies, double duration,
                              double stagger) {
    const qsizetype frames = frameCount(qsizetype(frequencies.size()), duration, stagger);
    SoundBuffer buffer(size_t(std::max<qsizetype>(frames, 0)), 0.0f);
    for (size_t i = 0; i < frequencies.size(); ++i) {
        const qsizetype start = noteStart(qsizetype(i), stagger);
        // Every note rings on to the end of the buffer, not only for `duration`.
        for (qsizetype j = 0; start + j < frames; ++j)
            buffer[size_t(start + j)] += float(noteSample(frequencies[i], double(j) / sampleRate));
    }
    return buffer;
}

} // namespace quillet
