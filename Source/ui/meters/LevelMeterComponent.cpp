/*
 * Turns level readings written by the audio thread into bar, peak and overload positions, and
 * paints them. updateLevels() is the centre: it takes the new readings, lets the held ones fall,
 * converts both to pixels through the virtual dbToMeterPosition() and repaints the span that
 * moved. paint() then draws from the stored ChannelState without reading the measurer, so a
 * changed value shows up only after another updateLevels(). Clicks, mode changes, stops and
 * resizes call updateLevels() themselves, without waiting for the manager's timer.
 */
#include "LevelMeterComponent.h"
#include "LevelMeterComponentManager.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_MeterSettings.h>

#include <cmath>

namespace
{
    constexpr float silence = fervaline_engine::LevelMeasurer::minusInfinityDb;
    // Held levels that fall below this are dropped to silence, which ends their decay.
    constexpr float emptyBelowDb = -96.0f;
    constexpr juce::uint32 levelHoldMs = 50;
    // The plain scale uses the first nine points and ends at 0 dB; the extended one uses all ten.
    constexpr float scalePoints[] = { -50.0f, -40.0f, -30.0f, -25.0f, -20.0f, -15.0f, -10.0f, -5.0f, 0.0f, 5.0f };

    enum MenuIds
    {
        // An id less the first of its range is the mode, so 12341 sets RMS on this meter and 22341
        // sets it on all of them. The reset id lies outside both ranges.
        resetOverloadsId = 12339,
        firstModeId      = 12340,
        lastModeId       = 12347,
        firstAllModesId  = 22340,
        lastAllModesId   = 22347
    };

    // What the audio thread wrote, made safe to compute with: NaN says nothing, an infinite
    // level is a very loud one.
    float sanitiseDb (float db) noexcept
    {
        // Tested before the limit, because comparisons with NaN are false and jlimit would let it
        // through.
        if (std::isnan (db))
            return silence;

        return juce::jlimit (silence, 100.0f, db);
    }

    juce::uint32 elapsedMs (juce::uint32 now, juce::uint32 then) noexcept
    {
        return now - then;      // wraps correctly across the counter's overflow
    }

    template <typename... Values>
    float maxOf (float first, Values... rest) noexcept
    {
        return juce::jmax (first, rest...);
    }
}

//==============================================================================
LevelMeterComponent::LevelMeterComponent (fervaline_engine::LevelMeasurer& m, const juce::String& name, bool isStereo)
    : juce::Component (name),
      measurer (&m),
      stereo (isStereo),
      playing (LevelMeterComponentManager::isPlaying())
{
    measurer->addClient (*this);
    setOpaque (true);
    setPaintingIsUnclipped (true);

    if (auto* manager = LevelMeterComponentManager::getInstance())
        manager->addMeter (*this);
}

LevelMeterComponent::~LevelMeterComponent()
{
    // Null when the measurer was deleted first; there is then nothing to unregister from.
    if (measurer != nullptr)
        measurer->removeClient (*this);

    if (auto* manager = LevelMeterComponentManager::getInstanceWithoutCreating())
        manager->removeMeter (*this);
}

void LevelMeterComponent::levelMeasurerDeleted (fervaline_engine::LevelMeasurer&)
{
    measurer = nullptr;
}

//==============================================================================
float LevelMeterComponent::getMeterProportionForDb (float db, bool extended)
{
    // The number of gaps between points, which is also the index of the scale's last point.
    const int numIntervals = extended ? 9 : 8;

    if (std::isnan (db) || db < scalePoints[0])
        return 0.0f;

    if (db >= scalePoints[numIntervals])
        return 1.0f;

    // Linear within a gap, and each gap takes an equal share of the meter. For -35 dB the gap is
    // -40 to -30 (i = 1), giving 1.5 / 8, about 0.19, or 1.5 / 9, about 0.17, when extended.
    for (int i = 0; i < numIntervals; ++i)
        if (db < scalePoints[i + 1])
            return ((float) i + (db - scalePoints[i]) / (scalePoints[i + 1] - scalePoints[i])) / (float) numIntervals;

    return 1.0f;
}

float LevelMeterComponent::getMeterProportionForGain (float gain, bool extended)
{
    return getMeterProportionForDb (gain > 0.0f ? 20.0f * std::log10 (gain) : silence, extended);
}

int LevelMeterComponent::dbToMeterPosition (float db)
{
    const int length = getHeight() - overloadSize;

    // Also keeps the limits below in order, since a length under 1 would put the upper one beneath
    // 0.
    if (length < 2)
        return 0;

    return juce::jlimit (0, length - 1, juce::roundToInt (getMeterProportionForDb (db, extendedScale) * (float) (length - 1)));
}

int LevelMeterComponent::gainToMeterPosition (float gain)
{
    return dbToMeterPosition (gain > 0.0f ? 20.0f * std::log10 (gain) : silence);
}

//==============================================================================
void LevelMeterComponent::setBackgroundColour (juce::Colour c)
{
    background = c;
    repaint();
}

int LevelMeterComponent::getMode() const
{
    return measurer != nullptr ? (int) measurer->getMode() : 0;
}

void LevelMeterComponent::setMode (int mode)
{
    if (measurer == nullptr || mode < 0 || mode > 2)
        return;

    measurer->clear();
    measurer->setMode ((fervaline_engine::LevelMeasurer::Mode) mode);
    updateLevels();
    fervaline_engine::SelectionManager::refreshAllSelectionManagers();
}

void LevelMeterComponent::setIsPlaying (bool isNowPlaying)
{
    if (playing == isNowPlaying)
        return;

    playing = isNowPlaying;

    if (! playing)
    {
        if (measurer != nullptr)
            measurer->clear();

        // The meter's own held levels go too, so that nothing stale falls on after a stop.
        for (auto& c : channels)
            c.level = c.peak = silence;

        midiHoldLevel = silence;
        updateLevels();
        repaint();
    }
}

//==============================================================================
float LevelMeterComponent::getHeldPeak (const ChannelState& c, juce::uint32 now) const
{
    // A negative hold time keeps the peak until a new one replaces it. It is tested before the
    // cast, which would turn it into a huge unsigned number.
    const auto hold = fervaline_engine::getMeterSettings().getPeakHoldMs();
    return (hold < 0 || elapsedMs (now, c.peakTime) <= (juce::uint32) hold) ? c.peak : silence;
}

void LevelMeterComponent::updateLevels()
{
    const int length = horizontal ? getWidth() : getHeight();
    // Starts as an empty span, with highest below lowest; it stays so unless cover() is called,
    // and the refresh then ends without a repaint.
    int lowest = length + 1, highest = -1;
    bool peakPositionChanged = false;

    auto cover = [&] (int a, int b)
    {
        lowest = juce::jmin (lowest, a, b);
        highest = juce::jmax (highest, a, b);
    };

    const auto now = LevelMeterComponentManager::now();
    // The setting is in dB per second and the times are in milliseconds: 20 becomes 0.02 dB per
    // ms.
    const auto decayPerMs = fervaline_engine::getMeterSettings().getMeterDecaySpeed() / 1000.0f;
    const auto top = extendedScale ? 5.0f : 0.0f;

    // Read and reset in one step: a level the audio thread writes in between is never lost.
    const auto newMidi = sanitiseDb (midiLevelDb.exchange (silence));
    const auto newMidiTime = midiTime.load (std::memory_order_relaxed);

    // MIDI levels have no 50 ms hold; they fall from the time stored with the reading.
    float fallenMidi = silence;

    if (midiHoldLevel >= emptyBelowDb)
    {
        fallenMidi = midiHoldLevel - (float) elapsedMs (now, midiHoldTime) * decayPerMs;

        if (fallenMidi < emptyBelowDb)
            fallenMidi = silence;
    }

    // Taken once, before the loop, so that a reset reaches both channels of a stereo meter; read
    // inside it, the first channel would use it up.
    const bool reset = changed.exchange (false);

    for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
    {
        auto& c = channels[ch];
        const auto newPeak = sanitiseDb (levels[ch].levelDb.exchange (silence));

        float fallen = silence;

        if (c.level >= emptyBelowDb)
        {
            // The fall starts at the top of the scale even for a louder level, so the bar doesn't
            // stick at the end. On the extended scale, +12 dB read 150 ms ago at 0.02 dB per ms
            // shows 5 - 100 * 0.02 = 3 dB.
            const auto sinceHold = juce::jmax (0.0f, (float) elapsedMs (now, c.levelTime) - (float) levelHoldMs);
            fallen = juce::jmax (silence, juce::jmin (c.level, top) - sinceHold * decayPerMs);

            // The stored level is cleared too; otherwise it could reappear when the millisecond
            // counter wraps and the elapsed time looks short again.
            if (fallen < emptyBelowDb)
                fallen = c.level = silence;
        }

        const auto heldPeak = getHeldPeak (c, now);
        c.shownLevel = maxOf (newMidi, newPeak, fallenMidi, fallen);
        const auto shownPeak = maxOf (newMidi, newPeak, heldPeak);

        // A reading that reaches the falling bar takes over and starts a new hold; the small
        // tolerance absorbs rounding. If the bar has fallen to -12 dB, a reading of -11 restarts
        // it there.
        if (newPeak >= fallen - 0.001f)
        {
            c.level = newPeak;
            c.levelTime = now;
        }

        // Once the hold has expired heldPeak is -100 dB, so whatever was just read, even silence,
        // becomes the new peak.
        if (newPeak >= heldPeak - 0.001f || newMidi >= heldPeak - 0.001f)
        {
            c.peakTime = now;
            c.peak = juce::jmax (newMidi, newPeak);
        }

        const auto newLevelPos = dbToMeterPosition (c.shownLevel);
        const auto newPeakPos = dbToMeterPosition (shownPeak);

        // Covers the old and the new position, so a shrinking bar is erased as well as a growing
        // one drawn.
        if (newLevelPos != c.levelPos)
            cover (c.levelPos, newLevelPos);

        if (newPeakPos != c.peakPos)
        {
            cover (c.peakPos, newPeakPos);
            peakPositionChanged = true;
        }

        // A reset wins over a reading above 0 dB in the same refresh; the next such reading lights
        // the indicator again. While it stays lit, further overloads add nothing to the repaint.
        // The two pixels covered here grow with the margins below to take in the full 4 pixel
        // indicator.
        if (newPeak > 0.0f || reset)
        {
            if (! c.overloadShown || reset)
                cover (length - 2, length);

            c.overload = c.overloadShown = ! reset;
        }

        c.levelPos = newLevelPos;
        c.peakPos = newPeakPos;
    }

    if (newMidi > fallenMidi)
    {
        midiHoldLevel = newMidi;
        midiHoldTime = newMidiTime;
    }

    lastRepaintedArea = {};

    if (highest < lowest)
        return;

    // The written peak may lie anywhere along the bars, so a moved peak repaints the whole meter.
    // Otherwise a move from 100 to 110 repaints x 98 to 113, which includes a tick drawn 2 pixels
    // past its position.
    if (horizontal && showValues && peakPositionChanged)
        lastRepaintedArea = getLocalBounds();
    else if (horizontal)
        lastRepaintedArea = { lowest - 2, 0, highest - lowest + 6, getHeight() };
    else    // two rows more than the span's bottom: the peak tick is 2 pixels tall
        lastRepaintedArea = { 0, length - highest - 2, getWidth(), highest - lowest + 4 };

    repaint (lastRepaintedArea);
}

//==============================================================================
void LevelMeterComponent::resized()
{
    gradientNeedsRebuilding = true;
    // The scale and the overload size must be settled before updateLevels(), since the positions
    // depend on both.
    extendedScale = juce::jmax (getWidth(), getHeight()) > 100;
    overloadSize = extendedScale ? 4 : 2;
    updateLevels();
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (gradientNeedsRebuilding)
    {
        gradient = juce::ColourGradient (juce::Colour (barGreen), 0.0f, (float) h, juce::Colour (barRed), 0.0f, 0.0f, false);
        // Colour stops sit at scale shares, not at raw gains: the 0.75 below is about -2.5 dB, so
        // amber lands near 0.94 of the height on the plain scale and 0.83 on the extended one.
        // That is why a resize rebuilds the gradient.
        gradient.addColour (getMeterProportionForGain (0.92f, extendedScale), juce::Colour (barRed));
        gradient.addColour (getMeterProportionForGain (0.75f, extendedScale), juce::Colour (barAmber));
        gradientNeedsRebuilding = false;
    }

    g.setColour (background);
    g.fillRect (getLocalBounds());

    juce::RectangleList<int> bars, overloads;

    auto addChannel = [&] (const ChannelState& c, int x, int width, juce::Rectangle<int> overloadArea)
    {
        if (c.levelPos > 0)
            bars.addWithoutMerging ({ x, h - c.levelPos, width, c.levelPos });

        // The tick shows only when it clears the bar by more than 2 pixels: with the bar at 47 a
        // peak at 50 is drawn, at 49 it is not.
        if (c.levelPos + 2 < c.peakPos)
            bars.addWithoutMerging ({ x, h - c.peakPos, width, 2 });

        if (c.overload)
            overloads.addWithoutMerging (overloadArea);
    };

    if (stereo)
    {
        const int half = w / 2;
        addChannel (channels[0], 0, half, { 0, 0, half, overloadSize });
        addChannel (channels[1], half + 1, half, { half + 1, 0, half, overloadSize });
    }
    else
    {
        addChannel (channels[0], 0, w, { 0, 0, w - 2, overloadSize - 1 });
    }

    g.setGradientFill (gradient);
    g.fillRectList (bars);
    g.setColour (juce::Colour (barRed));
    g.fillRectList (overloads);

    juce::Thread::yield();
}

//==============================================================================
void LevelMeterComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
    {
        if (measurer != nullptr)
            measurer->markClientsChanged();

        // Consumes the reset mark at once, so the clicked meter clears its overload without
        // waiting for the timer.
        updateLevels();
        repaint();
    }
}

void LevelMeterComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && menuEnabled && getLocalBounds().contains (e.getPosition()))
        showModeMenuAsync();
}

void LevelMeterComponent::showModeMenuAsync()
{
    juce::Component::SafePointer<LevelMeterComponent> safeThis (this);

    // The owner may delete the meter before this runs or while the menu is open, so the pointer is
    // checked both before the menu is built and after it returns.
    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis == nullptr)
            return;

        juce::PopupMenu menu;
        safeThis->addModeMenuItems (menu);
        const auto result = fervaline_engine::ApplicationServices::get().showMenu (menu);

        if (safeThis != nullptr)
            safeThis->handleModeMenuResult (result);
    });
}

void LevelMeterComponent::addModeMenuItems (juce::PopupMenu& menu)
{
    const auto mode = getMode();
    menu.addItem (firstModeId,     TRANS ("Use peak mode"), true, mode == 0);
    menu.addItem (firstModeId + 1, TRANS ("Use RMS mode"), true, mode == 1);
    menu.addItem (firstModeId + 2, TRANS ("Use sum & difference mode"), true, mode == 2);
    menu.addSeparator();
    menu.addItem (firstAllModesId,     TRANS ("Set all to peak mode"));
    menu.addItem (firstAllModesId + 1, TRANS ("Set all to use RMS mode"));
    menu.addItem (firstAllModesId + 2, TRANS ("Set all to use sum & difference mode"));
    menu.addSeparator();
    menu.addItem (resetOverloadsId, TRANS ("Reset all overload indicators"));
}

void LevelMeterComponent::handleModeMenuResult (int result)
{
    // A result outside these ids, such as 0, changes nothing. Ids inside a range but past the
    // third mode reach setMode(), which ignores them.
    if (result == resetOverloadsId)
        LevelMeterComponentManager::resetAllOverloadIndicators();
    else if (result >= firstModeId && result <= lastModeId)
        setMode (result - firstModeId);
    else if (result >= firstAllModesId && result <= lastAllModesId)
        LevelMeterComponentManager::setAllMeterModes (result - firstAllModesId);
}
