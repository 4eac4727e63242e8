/*
 * Binds the mixer's settings to a child of the Edit's state and guards them at three points.
 * Stored values are repaired once on opening, the setters clamp what they write, and the getters
 * check again, since the cached values are public and the tree can change later. All writes pass a
 * null undo manager.
 */
#include "MixerViewState.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

#include <cmath>

using namespace fervaline_engine;

const juce::Identifier MixerViewState::MIXERVIEWSTATE ("MIXERVIEWSTATE");
const juce::Identifier MixerViewState::trackLeftID ("trackLeft");
const juce::Identifier MixerViewState::trackWidthID ("trackWidth");
const juce::Identifier MixerViewState::bigMetersVisibleID ("bigMetersVisible");
const juce::Identifier MixerViewState::bigMetersProportionID ("bigMetersProportion");

namespace
{
    // Accepts only types that convert to a number. Text is checked before conversion because a
    // plain conversion would read the leading digits of "80px" and ignore the rest.
    bool isFiniteNumber (const juce::var& v)
    {
        if (! (v.isDouble() || v.isInt() || v.isInt64() || v.isBool() || v.isString()))
            return false;

        // A text from a file is a number only when all of it reads as one.
        if (v.isString())
        {
            auto text = v.toString().trim();

            if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
                return false;
        }

        return std::isfinite ((double) v);
    }
}

MixerViewState::MixerViewState (Edit& e)
    : edit (e), state (e.state.getOrCreateChildWithName (MIXERVIEWSTATE, nullptr))
{
    // Repairs come before the cached values are bound, so these start from corrected properties.
    repairStoredValues();

    trackLeft.referTo (state, trackLeftID, nullptr, 0.0);
    trackWidth.referTo (state, trackWidthID, nullptr, 100.0);
    bigMetersVisible.referTo (state, bigMetersVisibleID, nullptr, false);
    bigMetersProportion.referTo (state, bigMetersProportionID, nullptr, 0.5);
}

MixerViewState::~MixerViewState() = default;

void MixerViewState::repairStoredValues()
{
    struct Limits { const juce::Identifier& id; double low, high; };

    // A stored width of 500 becomes 100, and a width of "abc" is removed, so that the default of
    // 100 applies. A missing property is left missing.
    for (auto& l : { Limits { trackLeftID, 0.0, 1.0 },
                     Limits { trackWidthID, minTrackWidth, maxTrackWidth },
                     Limits { bigMetersProportionID, 0.0, 1.0 } })
    {
        if (! state.hasProperty (l.id))
            continue;

        const auto& v = state[l.id];

        if (! isFiniteNumber (v))
            state.removeProperty (l.id, nullptr);
        else if ((double) v < l.low || (double) v > l.high)
            state.setProperty (l.id, juce::jlimit (l.low, l.high, (double) v), nullptr);
    }
}

//==============================================================================
void MixerViewState::setTrackLeft (double newLeft)
{
    newLeft = juce::jlimit (0.0, 1.0, newLeft);

    // An unchanged value is not written, which spares the tree's listeners a change. Setting the
    // default while nothing is stored therefore stores nothing.
    if (trackLeft.get() != newLeft)
        trackLeft = newLeft;
}

void MixerViewState::scrollTrackLeft (double delta)
{
    setTrackLeft (getTrackLeft() + delta);
}

void MixerViewState::setTrackWidth (double newWidth)
{
    newWidth = juce::jlimit (minTrackWidth, maxTrackWidth, newWidth);

    if (trackWidth.get() != newWidth)
        trackWidth = newWidth;
}

void MixerViewState::setBigMetersProportion (double newProportion)
{
    newProportion = juce::jlimit (0.0, 1.0, newProportion);

    if (bigMetersProportion.get() != newProportion)
        bigMetersProportion = newProportion;
}

double MixerViewState::getTrackLeft() const
{
    const auto v = trackLeft.get();
    return std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : 0.0;
}

int MixerViewState::getTrackWidth() const
{
    // The fraction is cut off, not rounded: 50.9 gives strips of 50 pixels.
    const auto v = trackWidth.get();

    // Written from elsewhere, a width may be anything: keep the strips at least a pixel wide and
    // the row within int.
    return std::isfinite (v) ? (int) juce::jlimit (1.0, 10000.0, v) : (int) maxTrackWidth;
}

double MixerViewState::getBigMetersProportion() const
{
    const auto v = bigMetersProportion.get();
    return std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : 0.5;
}

juce::Array<AudioTrack*> MixerViewState::getMixerTracks() const
{
    return collectAudioTracks (edit);
}

int MixerViewState::getTotalWidth() const
{
    // Uses the whole-pixel width, so three tracks at 50.9 make 150 pixels.
    return getMixerTracks().size() * getTrackWidth();
}
