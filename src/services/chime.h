#pragma once
#include <QtGlobal>
#include <memory>
#include <vector>

namespace quillet {

// A sound as 32-bit float samples, mono, at Chime::sampleRate.
using SoundBuffer = std::vector<float>;
using SharedSound = std::shared_ptr<const SoundBuffer>;

// Where the sounds go: something that plays what it is given one sound after another.
class ChimeOutput {
public:
    virtual ~ChimeOutput() = default;
    // Queues a sound behind the ones still playing and returns at once. When there is no sound
    // server the sound is dropped in silence; the next call tries again.
    virtual void enqueue(SharedSound sound) = 0;
};

// The program's one sound player: a bell note ("ding") for a finished item and a rising
// four-note chord ("bloom") for a finished day or a spread week. Both are synthesised in memory
// on first use. Silent while "soundOn" is off; a missing sound server is not reported and is
// looked for again at the next play.
class Chime {
public:
    static constexpr int sampleRate = 44100;

    static Chime& shared();

    // Plays the bloom when `bloom` is true, else the ding; a sound asked for while earlier ones
    // still play is heard after them.
    void play(bool bloom);

    // The two sounds, built at their first use and then kept.
    SharedSound ding();
    SharedSound bloom();

    // Whether sounds are on: only a stored false turns them off; an absent key or a value that is
    // not a Boolean reads as on.
    static bool soundOn();

    // Additive bell synthesis: one note per frequency, the i-th starting at noteStart(i, stagger),
    // each ringing to the end of a buffer of frameCount(...) frames; the notes are summed.
    static SoundBuffer makeBuffer(const std::vector<double>& frequencies, double duration,
                                  double stagger);
    static qsizetype frameCount(qsizetype notes, double duration, double stagger);
    static qsizetype noteStart(qsizetype index, double stagger);
    // One note of frequency `frequency`, `t` seconds after its start (before narrowing to float).
    static double noteSample(double frequency, double t);

    static const std::vector<double>& dingFrequencies();
    static const std::vector<double>& bloomFrequencies();
    static constexpr double dingDuration = 0.9;
    static constexpr double bloomDuration = 1.6;
    static constexpr double bloomStagger = 0.12;

    // A player with its own output; shared() plays through the sound server's default output.
    explicit Chime(std::unique_ptr<ChimeOutput> output);
    ~Chime();

private:
    std::unique_ptr<ChimeOutput> output_;
    SharedSound ding_;
    SharedSound bloom_;
};

} // namespace quillet
