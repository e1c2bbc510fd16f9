/*
 * Checks the synthesised chime sounds sample by sample, and how play() hands them to an output.
 * Each test gets a fresh Chime built around a FakeOutput whose raw pointer is kept for inspection,
 * and the sound setting is removed first, so a test sees it absent unless it stores a value. The
 * sample-exact tests rebuild the expected signal from Chime's own public helpers, so they pin the
 * mixing and staggering rather than the shape of a note.
 */
#include "model/settings.h"
#include "services/chime.h"
#include "test_support.h"
#include <cmath>

using namespace quillet;

namespace {

// Records what reaches the output.
struct FakeOutput : ChimeOutput {
    // Shared pointers are kept as they arrive, so tests can compare their identity with ding() and
    // bloom() and show that the same buffer is reused rather than synthesised again.
    std::vector<SharedSound> queued;
    void enqueue(SharedSound sound) override { queued.push_back(std::move(sound)); }
};

} // namespace

class ChimeTest : public QObject {
    Q_OBJECT

    FakeOutput* output = nullptr;
    std::unique_ptr<Chime> chime;

private slots:
    void init() {
        auto fake = std::make_unique<FakeOutput>();
        // The raw pointer stays valid because the Chime now owns the output; init replaces both
        // together before every test.
        output = fake.get();
        chime = std::make_unique<Chime>(std::move(fake));
        Settings::shared().remove(SettingsKey::soundOn);
    }

    void soundsHaveTheirExactFrameCounts() {
        QCOMPARE(qsizetype(chime->ding()->size()), qsizetype(39690));
        QCOMPARE(qsizetype(chime->bloom()->size()), qsizetype(91728));
        // The expected counts fit 44100 frames a second: 0.9 s gives 39690, and 1.6 s plus four
        // 0.12 s steps, 2.08 s, gives 91728.
        QCOMPARE(Chime::frameCount(1, 0.9, 0), qsizetype(39690));
        QCOMPARE(Chime::frameCount(4, 1.6, 0.12), qsizetype(91728));
    }

    void bloomNotesStartEvery120Milliseconds() {
        QCOMPARE(Chime::noteStart(0, 0.12), qsizetype(0));
        // 5292 frames is one 0.12 s step at 44100 frames a second, so note i starts at i × 5292.
        QCOMPARE(Chime::noteStart(1, 0.12), qsizetype(5292));
        QCOMPARE(Chime::noteStart(2, 0.12), qsizetype(10584));
        QCOMPARE(Chime::noteStart(3, 0.12), qsizetype(15876));
    }

    void everyNoteStartsSilentAndRingsToTheEnd() {
        for (double f : Chime::bloomFrequencies())
            QCOMPARE(Chime::noteSample(f, 0), 0.0);
        // The first note is still audible after its own 1.6 s, up to the last frame.
        const SoundBuffer& bloom = *chime->bloom();
        // Only the loudest of the last 200 frames is needed; a single nonzero sample proves the
        // sound was not cut off to silence early.
        float tail = 0;
        for (size_t k = bloom.size() - 200; k < bloom.size(); ++k)
            tail = std::max(tail, std::abs(bloom[k]));
        QVERIFY(tail > 0.0f);
    }

    void dingIsOneBellNote() {
        const SoundBuffer& ding = *chime->ding();
        for (size_t k = 0; k < ding.size(); ++k)
            QVERIFY(ding[k] == float(Chime::noteSample(1318.5, double(k) / Chime::sampleRate)));
    }

    void bloomIsTheSumOfItsFourStaggeredNotes() {
        const SoundBuffer& bloom = *chime->bloom();
        const std::vector<double>& notes = Chime::bloomFrequencies();
        QCOMPARE(notes, (std::vector<double>{523.25, 659.25, 783.99, 1046.5}));
        for (size_t k = 0; k < bloom.size(); ++k) {
            float expected = 0;
            for (size_t i = 0; i < notes.size(); ++i) {
                const qsizetype start = Chime::noteStart(qsizetype(i), 0.12);
                if (qsizetype(k) >= start)
                    expected += float(Chime::noteSample(notes[i], double(qsizetype(k) - start) /
                                                                      Chime::sampleRate));
            }
            // Exact float equality: any change to the summation order or to the double-to-float
            // conversion fails here, at the first differing frame.
            if (bloom[k] != expected)
                QFAIL(qPrintable(
                    QStringLiteral("frame %1: %2 != %3").arg(k).arg(bloom[k]).arg(expected)));
        }
    }

    void samplesStayWithinTheirBounds() {
        auto peak = [](const SoundBuffer& b) {
            float p = 0;
            for (float s : b)
                p = std::max(p, std::abs(s));
            return p;
        };
        QVERIFY(peak(*chime->ding()) <= 0.192f);
        QVERIFY(peak(*chime->ding()) > 0.05f);
        // 0.768 is four times the ding bound of 0.192, one bound for each summed note.
        QVERIFY(peak(*chime->bloom()) <= 0.768f);
    }

    void soundOnSetting_data() {
        QTest::addColumn<QVariant>("stored"); // invalid: key absent
        QTest::addColumn<bool>("plays");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("text") << QVariant(QStringLiteral("loud")) << true;
    }
    void soundOnSetting() {
        QFETCH(QVariant, stored);
        QFETCH(bool, plays);
        // In the absent row nothing is stored, because init already removed the key; sync makes
        // the stored value visible to Chime::soundOn.
        if (stored.isValid()) Settings::shared().setValue(SettingsKey::soundOn, stored);
        Settings::shared().sync();
        QCOMPARE(Chime::soundOn(), plays);
        chime->play(false);
        chime->play(true);
        // Silent means the output is not even asked.
        QCOMPARE(output->queued.size(), size_t(plays ? 2 : 0));
    }

    void soundsQueueInOrderAndAreSynthesisedOnce() {
        chime->play(false);
        chime->play(false);
        chime->play(true);
        QCOMPARE(output->queued.size(), size_t(3));
        QCOMPARE(output->queued[0], chime->ding());
        QCOMPARE(output->queued[1], chime->ding());
        QCOMPARE(output->queued[2], chime->bloom());
    }

    // Uses the process-wide player with its real output, so it only has to return from every play
    // without crashing or blocking.
    void sharedPlayerSurvivesMissingSoundServer() {
        // In a private runtime folder there is no sound server: no play may fail or hang.
        Chime::shared().play(false);
        Chime::shared().play(true);
        QTest::qWait(50);
        Chime::shared().play(false);
    }
};

QUILLET_TEST_MAIN(ChimeTest)
#include "test_chime.moc"
