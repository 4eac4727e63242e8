/*
 * Works out a modulation value between 0 and 1 for a given time, from settings kept in a ValueTree
 * and wrapped as automatable parameters. getValueAt moves the parameters to that time under a spin
 * lock, copies them, and evaluates the copy with the static getValue after the lock is released. A
 * reader that doesn't get the lock receives the last stored result instead. getParametersAtTime
 * makes the same kind of copy straight from the curves, without lock or streams. Tree changes
 * reach the listeners through a short timer, which gathers bursts.
 */
#include "fervaline_LFO.h"
#include "fervaline_LFOList.h"
#include "../automation/fervaline_DiscreteLabelledParameter.h"
#include "../automation/fervaline_SuffixedParameter.h"
#include "../tempo/fervaline_TempoPosition.h"

#include <cmath>
#include <iterator>
#include "fervaline_Edit.h"
#include "../tracks/fervaline_Track.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_WaitOrTryLock.h"

namespace fervaline_engine
{

namespace
{
    // The LFO locks this thread holds: a read nested in another LFO's read only tries.
    thread_local int lfoLocksHeld = 0;

    /** An LFO's lock for one read. A live block only tries it. An offline block waits for it,
        so that two mixer threads reading one LFO both get its value, unless the read is nested
        in another LFO's: there a wait could close the loop of two LFOs modulating each other
        (on one thread, or on two that each hold one). */
    class LFOReadLock
    {
    public:
        explicit LFOReadLock (juce::SpinLock& l) noexcept
            : held (l, AutomatableEditElement::OfflineBlockScope::isActive() && lfoLocksHeld == 0)
        {
            // Only a lock really obtained is counted, so that the destructor's decrement matches.
            if (held.isLocked())
                ++lfoLocksHeld;
        }

        ~LFOReadLock() noexcept
        {
            // The count drops before the lock is released, as the held member is destroyed after
            // this body.
            if (held.isLocked())
                --lfoLocksHeld;
        }

        bool isLocked() const noexcept      { return held.isLocked(); }

    private:
        const WaitOrTryLock<juce::SpinLock> held;

        JUCE_DECLARE_NON_COPYABLE (LFOReadLock)
    };
}

static ProjectItemID takeLFOID (const juce::ValueTree& v, int projectNumber)
{
    auto tree = v;
    return ProjectItemID::fromProperty (tree, IDs::mediaId, projectNumber);
}

LFO::LFO (Edit& e, const juce::ValueTree& v)
    : EditElement (e, takeLFOID (v, e.getProjectItemID().getProjectNumber())),
      AutomatableEditElement (e, v),
      state (v)
{
    auto* um = &edit.getUndoManager();

    // Switches and choices are stored as floats like the rest and rounded when read, so a wave of
    // 1.0 is the triangle.
    enabled.referTo (state, IDs::enabled, um, 1.0f);
    wave.referTo (state, IDs::wave, um, 0.0f);
    sync.referTo (state, IDs::sync, um, 1.0f);
    beat.referTo (state, IDs::beat, um, 2.0f);
    intensity.referTo (state, IDs::intensity, um, 50.0f);
    frequency.referTo (state, IDs::frequency, um, 5.0f);
    phase.referTo (state, IDs::phase, um, 0.0f);
    offset.referTo (state, IDs::offset, um, 0.0f);
    colour.referTo (state, IDs::colour, um, juce::Colours::red.withHue (1.0f / 9.0f));

    // The values must be bound before this point, since each parameter is built on its own. The
    // ranges of the choices must match their name lists and the code that reads them: 0 to 8 for
    // nine waves, 0 to 4 for five beats.
    enabledParam   = createDiscreteLabelledParameter (*this, "enabled", TRANS ("Enabled"), { 0.0f, 1.0f },
                                                      { TRANS ("Disabled"), TRANS ("Enabled") }, enabled);
    waveParam      = createDiscreteLabelledParameter (*this, "wave", TRANS ("Wave"), { 0.0f, 8.0f },
                                                      getWaveNames(), wave);
    syncParam      = createDiscreteLabelledParameter (*this, "sync", TRANS ("Sync"), { 0.0f, 1.0f },
                                                      getSyncNames(), sync);
    beatParam      = createDiscreteLabelledParameter (*this, "beat", TRANS ("Beat"), { 0.0f, 4.0f },
                                                      getBeatNames(), beat);
    intensityParam = createSuffixedParameter (*this, "intensity", TRANS ("Intensity"), { 0.0f, 100.0f }, {}, intensity);
    frequencyParam = createSuffixedParameter (*this, "frequency", TRANS ("Frequency"), { 0.0f, 20.0f }, "Hz", frequency);
    phaseParam     = createSuffixedParameter (*this, "phase", TRANS ("Phase"), { -360.0f, 360.0f },
                                              juce::String::charToString ((juce::juce_wchar) 0x00b0), phase);
    offsetParam    = createSuffixedParameter (*this, "offset", TRANS ("Offset"), { -1.0f, 1.0f }, {}, offset);

    state.addListener (this);
}

LFO::~LFO()
{
    // Listening ends before the timer is stopped, so that no tree change can start it again during
    // the teardown.
    state.removeListener (this);
    notifyListenersOfDeletion();
    stopTimer();

    // Walks a copy of the array, because a holder that takes itself off the list meanwhile would
    // disturb the loop.
    for (auto* holder : juce::Array<AutomatableEditElement*> (playbackTableHolders))
        holder->forgetLFO (*this);

    deleteAutomatableParameters();
    masterReference.clear();
}

juce::StringArray LFO::getWaveNames()
{
    return { TRANS ("Sine"), TRANS ("Triangle"), TRANS ("Saw Up"), TRANS ("Saw Down"), TRANS ("Square"),
             TRANS ("4 Steps Up"), TRANS ("4 Steps Down"), TRANS ("8 Steps Up"), TRANS ("8 Steps Down") };
}

juce::StringArray LFO::getBeatNames()
{
    return { TRANS ("Whole"), TRANS ("Half"), TRANS ("Quarter"), TRANS ("Eighth"), TRANS ("Sixteenth") };
}

juce::StringArray LFO::getSyncNames()
{
    return { TRANS ("Time"), TRANS ("Beat") };
}

juce::String LFO::getWaveName() const
{
    return getWaveNames()[juce::roundToInt (wave.get())];
}

void LFO::addPlaybackTableHolder (AutomatableEditElement& e)
{
    // Each holder is listed once, so a single removal is enough however often it was added.
    playbackTableHolders.addIfNotAlreadyThere (&e);
}

void LFO::removePlaybackTableHolder (AutomatableEditElement& e)
{
    playbackTableHolders.removeFirstMatchingValue (&e);
}

//==============================================================================
static float steps (int n, float y)
{
    // The limit matters at y = 1, where 4 steps would give k = 4 and a result of 4/3. With y =
    // 0.6, k is 2 and the result 2/3. n must be at least 2.
    auto k = juce::jlimit (0, n - 1, (int) ((float) n * y));
    return (float) k / (float) (n - 1);
}

static float getWaveValue (int wave, float x)
{
    // Expects x from 0 to 1 and returns the same range. At x = 0.25 the sine gives 1 and the
    // triangle 0.5; an unknown wave number gives 0.
    switch (wave)
    {
        case 0:  return (std::sin (x * juce::MathConstants<float>::twoPi) + 1.0f) * 0.5f;
        case 1:  return x < 0.5f ? x * 2.0f : 2.0f - x * 2.0f;
        case 2:  return x;
        case 3:  return 1.0f - x;
        case 4:  return x < 0.5f ? 1.0f : 0.0f;
        case 5:  return steps (4, x);
        case 6:  return steps (4, 1.0f - x);
        case 7:  return steps (8, x);
        case 8:  return steps (8, 1.0f - x);
        default: return 0.0f;
    }
}

/** The length of the beat setting in quarter notes: the bar's denominator times the note. */
static double getBeatLength (int beat, const TempoSection& section)
{
    static constexpr double noteLengths[] = { 1.0, 0.5, 0.25, 0.125, 0.0625 };
    // A beat outside the table counts as a whole note. In 4/4 the half note gives 4 * 0.5 = 2.
    auto note = juce::isPositiveAndBelow (beat, (int) std::size (noteLengths)) ? noteLengths[beat] : 1.0;
    return section.denominator * note;
}

float LFO::getValue (const LFOParameters& p, TempoPosition& position)
{
    double x = 0.0;

    if (p.sync == 0)
    {
        // A rate of 0 has no period: the wave stands at its start.
        if (p.frequency > 0.0f)
        {
            auto period = 1.0 / p.frequency;
            // The phase is turned into a time shift. At 5 Hz the period is 0.2 s; time 0.25 with
            // phase 90 gives 0.30, which leaves 0.1 after fmod, so x = 0.5.
            x = std::fmod (p.time + (p.phase / 360.0) * period, period) / period;
        }
    }
    else if (p.sync == 1)
    {
        // The position must be moved first, as the section and the beat counts below are read from
        // it.
        position.setTempoPositionTime (p.time);
        auto& section = position.getTempoPositionSection();
        auto length = getBeatLength (p.beat, section);
        // Counting from the bar's start makes the wave begin anew with each bar. A whole-note
        // cycle in 3/4 is 4 long, so it is cut off at three quarters.
        auto sinceBar = position.getTempoPositionPpq() - position.getPpqOfBarStart();
        x = length > 0.0 ? std::fmod (sinceBar / length, 1.0) + p.phase / 360.0 : 0.0;
    }

    // An infinite x would keep the wrapping loops below from ending, and a NaN would slip through
    // them into the wave.
    if (! std::isfinite (x))
        x = 0.0;

    // The phase can push x out of range by up to a turn: -0.25 becomes 0.75 and 1.5 becomes 0.5,
    // while exactly 1.0 stays.
    if (p.sync == 0 || p.sync == 1)
    {
        while (x < 0.0)  x += 1.0;
        while (x > 1.0)  x -= 1.0;
    }

    auto w = getWaveValue (p.wave, (float) x);
    // Intensity scales the wave around its middle, 0.5. A wave value of 1 with intensity 50 and
    // offset 0.1 gives 0.25 + 0.5 + 0.1 = 0.85; intensity 0 leaves a steady 0.5 plus the offset.
    return juce::jlimit (0.0f, 1.0f, (w - 0.5f) * (p.intensity / 100.0f) + 0.5f + p.offset);
}

double LFO::getPeriod (const LFOParameters& p, TempoPosition& position)
{
    if (p.sync == 0)
        return p.frequency > 0.0f ? 1.0 / p.frequency : 0.0;

    if (p.sync == 1)
    {
        position.setTempoPositionTime (p.time);
        auto& section = position.getTempoPositionSection();
        // The result is in seconds: one quarter note at 120 bpm gives 1 * 60 / 120 = 0.5. A return
        // of 0 means that there is no period, so callers must not divide by it.
        return section.bpm > 0.0 ? getBeatLength (p.beat, section) * 60.0 / section.bpm : 0.0;
    }

    return 0.0;
}

LFO::LFOParameters LFO::getCurrentParameters (double time) const
{
    LFOParameters p;
    p.time      = time;
    p.enabled   = juce::roundToInt (enabledParam->getCurrentValue()) == 1;
    p.wave      = juce::roundToInt (waveParam->getCurrentValue());
    p.sync      = juce::roundToInt (syncParam->getCurrentValue());
    p.beat      = juce::roundToInt (beatParam->getCurrentValue());
    p.intensity = intensityParam->getCurrentValue();
    p.frequency = frequencyParam->getCurrentValue();
    p.phase     = phaseParam->getCurrentValue();
    p.offset    = offsetParam->getCurrentValue();
    return p;
}

float LFO::getValueAt (double time)
{
    LFOParameters params;

    {
        // Held by another thread, or by this one when two LFOs modulate each other.
        const LFOReadLock sl (lock);

        // Nothing is recomputed here, so the caller may get the value of an earlier time. The
        // "enabled" setting isn't considered either; isActiveAt answers that.
        if (! sl.isLocked())
            return lastValue.load (std::memory_order_relaxed);

        // Update and copy share one lock, so that another reader can't move the parameters to its
        // own time between the two.
        updateParameterStreams (time);
        params = getCurrentParameters (time);
    }

    // From here on only the copy and a local position are used, so the lock isn't held while the
    // wave is computed.
    TempoPosition position (edit.getTempoSequence());
    auto value = getValue (params, position);
    // Relaxed order is enough, as the number stands alone and announces no other data.
    lastValue.store (value, std::memory_order_relaxed);
    return value;
}

bool LFO::isActiveAt (double time)
{
    // A curveless "enabled" keeps its saved value in its atomic: no tree is read here.
    const LFOReadLock sl (lock);

    if (! sl.isLocked())
        return lastActive.load (std::memory_order_relaxed);

    updateParameterStreams (time);
    auto active = juce::roundToInt (enabledParam->getCurrentValue()) == 1;
    lastActive.store (active, std::memory_order_relaxed);
    return active;
}

LFO::LFOParameters LFO::getParametersAtTime (double time) const
{
    auto valueAt = [time] (const AutomatableParameter* p)
    {
        // A curve with points decides; without points, the parameter's current value stands in.
        // The streams aren't moved, so asking about another time leaves playback as it is.
        auto& curve = p->getCurve();
        return curve.getNumPoints() > 0 ? curve.getValueAt (time) : p->getCurrentValue();
    };

    LFOParameters p;
    p.time      = time;
    p.enabled   = juce::roundToInt (valueAt (enabledParam)) == 1;
    p.wave      = juce::roundToInt (valueAt (waveParam));
    p.sync      = juce::roundToInt (valueAt (syncParam));
    p.beat      = juce::roundToInt (valueAt (beatParam));
    p.intensity = valueAt (intensityParam);
    p.frequency = valueAt (frequencyParam);
    p.phase     = valueAt (phaseParam);
    p.offset    = valueAt (offsetParam);
    return p;
}

//==============================================================================
void LFO::valueTreeChanged()
{
    // A running timer isn't restarted, so listeners hear about 33 ms after the first change of a
    // burst; restarting it would hold them back for as long as changes kept coming.
    if (! isTimerRunning())
        startTimer (33);
}

void LFO::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // The sync mode changes which settings a panel shows.
    if (v == state && id == IDs::sync)
        SelectionManager::refreshManagersShowing (this);

    valueTreeChanged();
}

void LFO::timerCallback()
{
    // Stopped before the callback, so that a change made by a listener can start the timer again.
    stopTimer();
    sendChangeCallbackToListeners();
}

Track* LFO::getTrack() const
{
    return edit.findTrackForLFO (this);
}

void LFO::removeFromEdit()
{
    // Whoever called may hold the last reference through the list.
    Ptr keepAlive (this);

    SelectionManager::deselectFromAllManagers (this);

    // Parameters driven by this LFO let go of it before it leaves its list.
    for (auto* p : edit.getAllAutomatableParameters (true))
        if (p->getLFO() == this)
            p->setLFOSource (nullptr);

    if (auto* t = getTrack())
        if (auto* list = t->getLFOList())
            list->removeLFO (*this);

    // Tracks whose shown automation belongs to this LFO are reset, so that none keeps pointing to
    // one of its parameters.
    for (auto* t : collectAllTracks (edit))
        if (t->getCurrentAutomationParameterOwnerID() == itemID)
            t->setCurrentAutomationParameter (nullptr);
}

} // namespace fervaline_engine
