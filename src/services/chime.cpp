#include "services/chime.h"
#include "model/settings.h"
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <cmath>
#include <cstring>
#include <deque>
#include <numbers>

namespace quillet {

qint64 ChimeQueue::bytesAvailable() const {
    QMutexLocker lock(&mutex_);
    qint64 frames = 0;
    for (const SharedSound& sound : sounds_)
        frames += qint64(sound->size());
    return (frames - offset_) * qint64(sizeof(float));
}

void ChimeQueue::push(SharedSound sound) {
    if (!sound || sound->empty()) return;
    {
        QMutexLocker lock(&mutex_);
        sounds_.push_back(std::move(sound));
    }
    emit readyRead();
}

void ChimeQueue::clear() {
    QMutexLocker lock(&mutex_);
    sounds_.clear();
    offset_ = 0;
}

qint64 ChimeQueue::readData(char* data, qint64 maxSize) {
    QMutexLocker lock(&mutex_);
    qint64 wanted = maxSize / qint64(sizeof(float));
    qint64 written = 0;
    while (wanted > 0 && !sounds_.empty()) {
        const SoundBuffer& sound = *sounds_.front();
        const qint64 n = std::min<qint64>(wanted, qint64(sound.size()) - offset_);
        std::memcpy(data + written * qint64(sizeof(float)), sound.data() + offset_,
                    size_t(n) * sizeof(float));
        written += n;
        wanted -= n;
        offset_ += n;
        if (offset_ >= qint64(sound.size())) {
            sounds_.pop_front();
            offset_ = 0;
        }
    }
    return written * qint64(sizeof(float));
}

namespace {

// The default audio device through one QAudioSink in pull mode, 44.1 kHz mono float.
class AudioSinkOutput : public ChimeOutput {
public:
    AudioSinkOutput() { queue_.open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    bool isRunning() const override {
        return sink_ && sink_->state() != QAudio::StoppedState &&
               sink_->error() != QAudio::OpenError && sink_->error() != QAudio::FatalError;
    }

    bool start() override {
        sink_.reset();
        queue_.clear();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return false;
        QAudioFormat format;
        format.setSampleRate(Chime::sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        auto sink = std::make_unique<QAudioSink>(device, format);
        sink->start(&queue_);
        if (sink->state() == QAudio::StoppedState || sink->error() == QAudio::OpenError ||
            sink->error() == QAudio::FatalError)
            return false;
        sink_ = std::move(sink);
        return true;
    }

    void enqueue(SharedSound sound) override { queue_.push(std::move(sound)); }

private:
    ChimeQueue queue_;
    std::unique_ptr<QAudioSink> sink_;
};

} // namespace

Chime::Chime(std::unique_ptr<ChimeOutput> output) : output_(std::move(output)) {}

Chime::~Chime() = default;

Chime& Chime::shared() {
    static Chime* instance = new Chime(std::make_unique<AudioSinkOutput>()); // kept for the run
    return *instance;
}

bool Chime::soundOn() {
    return Settings::shared().soundOn();
}

void Chime::play(bool bloom) {
    if (!soundOn()) return;
    // A device that cannot be opened is passed over in silence; the next play tries again.
    if (!output_->isRunning() && !output_->start()) return;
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
