/*
 * Builds the three pop-up menus of an audio clip's panel (stretch options, beat points, loop start
 * and end) and carries out what is picked in them. A show method opens its menu, waits for the id,
 * checks that the clip still exists and passes the id to the matching apply method, so the ids
 * must agree between a create method and its apply method. The beat-points menu also hosts the
 * sensitivity slider, whose value travels in a static: the timer, the destructor and the menu
 * result can all apply it, and a later one finds nothing left to change.
 */
#include "AudioClipBaseSelectableClass.h"
#include "AudioClipBeatSensitivityComp.h"
#include "ButtonPropertyComp.h"
#include "../PredefinedGraphics.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // One peak-pitch choice. The envelope order doubles as the menu item id, so an order must stay
    // clear of ids 1 to 4 and be at least 8 to be recognised by applyTimeStretchOptionsChoice.
    struct PeakPitch
    {
        int envelopeOrder;
        const char* name;
    };

    // Listed in menu order. Each halving of the order doubles the frequency: 512 goes with 86 Hz,
    // 256 with 172 Hz.
    const PeakPitch peakPitches[] =
    {
        { 512, "Peak Pitch: E2 / 86Hz" },
        { 256, "Peak Pitch: E3 / 172Hz" },
        { 128, "Peak Pitch: E4 / 344Hz" },
        { 64,  "Peak Pitch: E5 / 689Hz" },
        { 32,  "Peak Pitch: E6 / 1378Hz" },
        { 16,  "Peak Pitch: E7 / 2756Hz" },
        { 8,   "Peak Pitch: E8 / 5512Hz" },
    };

    // Menu item ids, numbered independently of the order in which the menu shows them. None may be
    // 0, which is what a dismissed menu returns.
    enum BeatPointsItem
    {
        autoDetectBeatsItem = 1,
        addAtEachBeatItem   = 2,
        clearItem           = 3,
        sensitivityItem     = 4,
        detectTempoItem     = 5,
        doubleTempoItem     = 6,
        halfTempoItem       = 7
    };

    juce::Path createOptionsIcon()
    {
        // The icon font's cog; three bars where the font did not load.
        auto& graphics = PredefinedGraphics::getInstance();
        auto cog = graphics.getIconPath (0xf013);
        return cog.isEmpty() ? graphics.threeBarsShape : cog;
    }

    /** Points of type 0 at each whole beat of the marked part of the source: without a
        readable source none. */
    void addBeatPointsAtEachBeat (AudioClipBase& clip)
    {
        // Receives the format that createReaderFor reports; the value is not used here.
        juce::AudioFormat* format = nullptr;
        std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (clip.getSourceFile(), format));

        if (reader == nullptr)
            return;

        auto& loop = clip.getLoopInfo();
        const auto numBeats = loop.getNumBeats();
        const auto in = loop.getInMarker();
        // An out marker of -1 means that none is set, and the end of the source stands in for it.
        const auto out = loop.getOutMarker() == -1 ? reader->lengthInSamples : loop.getOutMarker();
        // The count is cut to whole beats while the spacing below keeps the fraction: 4.5 beats
        // give 4 points, each 1/4.5 of the range apart. Below one beat the loop does not run, so
        // numBeats is not used as a divisor.
        const auto wholeBeats = (int) numBeats;

        // The 0.5 rounds to the nearest sample. With in = 0, out = 88200 and 4 beats the points
        // fall at 0, 22050, 44100 and 66150; the out marker itself gets none.
        for (int i = 0; i < wholeBeats; ++i)
            loop.addLoopPoint ((juce::int64) ((double) i * (double) (out - in) / numBeats + (double) in + 0.5), 0);
    }
}

//==============================================================================
ButtonPropertyComp* AudioClipBaseSelectableClass::createTimeStretchOptionsButton (const SelectableList& selection)
{
    return new ButtonPropertyComp ("Stretch Options", TRANS ("Time-stretch algorithm options to use for this clip"), selection,
                                   3, 0, {}, false, new juce::Path (createOptionsIcon()), 0.6f, nullptr);
}

juce::PopupMenu AudioClipBaseSelectableClass::createTimeStretchOptionsMenu (const TimeStretcher::ElastiqueProOptions& options)
{
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Stereo Mode: L/R"), true, ! options.midSide);
    m.addItem (2, TRANS ("Stereo Mode: M/S"), true, options.midSide);
    m.addSeparator();
    m.addItem (3, TRANS ("Synchronize Timestretch / Pitchshift"), true, options.synchronise);
    m.addItem (4, TRANS ("Preserve Formants"), true, options.preserveFormants);
    m.addSeparator();

    // The peak pitches can be picked only while formants are preserved, but the current one stays
    // ticked either way.
    for (auto& p : peakPitches)
        m.addItem (p.envelopeOrder, TRANS (p.name), options.preserveFormants, options.peakPitchOrder == p.envelopeOrder);

    return m;
}

// Works on its own copy of the options and returns it. Items 1 and 2 set the stereo mode outright,
// 3 and 4 toggle, and an id from 8 up is stored as the envelope order itself. Ids 0 and 5 to 7
// leave the options as they were.
TimeStretcher::ElastiqueProOptions AudioClipBaseSelectableClass::applyTimeStretchOptionsChoice (int itemID,
                                                                                               TimeStretcher::ElastiqueProOptions options)
{
    if (itemID == 1 || itemID == 2)     options.midSide = itemID == 2;
    else if (itemID == 3)               options.synchronise = ! options.synchronise;
    else if (itemID == 4)               options.preserveFormants = ! options.preserveFormants;
    else if (itemID >= 8)               options.peakPitchOrder = itemID;

    return options;
}

void AudioClipBaseSelectableClass::showTimeStretchOptionsMenu (AudioClipBase& clip)
{
    const auto choice = ApplicationServices::get().showMenu (createTimeStretchOptionsMenu (clip.getElastiqueProOptions()));

    // The clip may be deleted while the menu is open, so it is checked before use. The options are
    // read again rather than kept from before the menu, so a change made meanwhile is not
    // overwritten.
    if (choice != 0 && Selectable::isSelectableValid (&clip))
        clip.setElastiqueProOptions (applyTimeStretchOptionsChoice (choice, clip.getElastiqueProOptions()));
}

//==============================================================================
juce::PopupMenu AudioClipBaseSelectableClass::createBeatPointsMenu (AudioClipBase& clip)
{
    juce::PopupMenu m;
    m.addItem (detectTempoItem, TRANS ("Auto detect tempo"));
    m.addItem (doubleTempoItem, TRANS ("Double tempo"));
    m.addItem (halfTempoItem, TRANS ("Half tempo"));
    m.addSeparator();
    m.addItem (autoDetectBeatsItem, TRANS ("Auto detect beat points"), true, clip.getAutoDetectBeats());
    // The menu owns the slider component. Its destructor may still write to the clip when the menu
    // goes away.
    m.addCustomItem (sensitivityItem, std::make_unique<BeatSensitivityComp> (clip), nullptr, TRANS ("Beat sensitivity"));
    m.addItem (addAtEachBeatItem, TRANS ("Add beat points at each beat"));
    m.addSeparator();
    m.addItem (clearItem, TRANS ("Clear all beat points"), clip.getLoopInfo().getNumLoopPoints() > 0);
    return m;
}

void AudioClipBaseSelectableClass::applyBeatPointsChoice (int itemID, AudioClipBase& clip)
{
    auto& loop = clip.getLoopInfo();

    switch (itemID)
    {
        case autoDetectBeatsItem:   clip.setAutoDetectBeats (! clip.getAutoDetectBeats()); break;
        case sensitivityItem:       BeatSensitivityComp::applyPendingSensitivity (clip); break;
        case detectTempoItem:       clip.performTempoDetect(); break;

        case doubleTempoItem:
        case halfTempoItem:
            // Doubling or halving the tempo means doubling or halving the beats counted in the
            // same stretch of source: 8 beats become 16 or 4. The limits hold at the ends, so 300
            // doubled gives 512 and 1 halved stays 1.
            loop.setNumBeats (juce::jlimit (1.0, 512.0, loop.getNumBeats() * (itemID == doubleTempoItem ? 2.0 : 0.5)));
            break;

        case addAtEachBeatItem:
        case clearItem:
            // Both items start from an empty list, so adding at each beat replaces the existing
            // points instead of mixing with them.
            loop.clearLoopPoints();

            // Detection goes off before the new points are added, as from here on the points are
            // the user's choice.
            if (clip.getAutoDetectBeats())
                clip.setAutoDetectBeats (false);

            if (itemID == addAtEachBeatItem)
                addBeatPointsAtEachBeat (clip);

            clip.edit.startUndoTransactionTimer();
            clip.markChanged();
            break;

        default:
            break;
    }
}

void AudioClipBaseSelectableClass::showBeatPointsMenu (AudioClipBase& clip)
{
    const auto choice = ApplicationServices::get().showMenu (createBeatPointsMenu (clip));

    if (choice != 0 && Selectable::isSelectableValid (&clip))
        applyBeatPointsChoice (choice, clip);
}

//==============================================================================
juce::PopupMenu AudioClipBaseSelectableClass::createLoopStartEndMenu()
{
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Set loop start to clip start"));
    m.addItem (2, TRANS ("Set loop end to clip end"));
    m.addItem (3, TRANS ("Set loop start/end to clip start/end"));
    return m;
}

// Works out the played part of the source in seconds, then converts it to samples for the markers.
// Id 0 from a dismissed menu and a source without length return before anything is changed, which
// is why showLoopStartEndMenu can pass its result on unchecked.
void AudioClipBaseSelectableClass::applyLoopStartEndChoice (int itemID, AudioClipBase& clip)
{
    const auto info = clip.getWaveInfo();

    if (itemID < 1 || itemID > 3 || info.lengthInSamples <= 0)
        return;

    const auto sr = info.sampleRate;
    auto& loop = clip.getLoopInfo();
    const bool looping = clip.isLooping();
    double start = 0.0, end = 0.0;      // seconds of the source

    if (clip.getAutoTempo())
    {
        // With auto-tempo the clip's position is in beats, and the loop's beats per second turn it
        // into source seconds. At 2 beats per second, an offset of 4 beats and a length of 8 give
        // 2 s to 6 s.
        const auto bps = loop.getBeatsPerSecond (sr, info.lengthInSamples);
        const auto s = looping ? clip.getLoopStartBeats() : clip.getOffsetInBeats();
        const auto length = looping ? clip.getLoopLengthBeats() : clip.getEndBeat() - clip.getStartBeat();
        start = s / bps;
        end = length / bps + s / bps;
    }
    else
    {
        // Offsets and lengths are times of the Edit; the source plays them at the clip's speed.
        const auto speed = clip.getSpeedRatio();
        const auto s = looping ? clip.getOffset() + clip.getLoopStart() : clip.getOffset();
        const auto length = looping ? juce::jmin (clip.getLength(), clip.getLoopLength()) : clip.getLength();
        // At speed 2, an offset of 1 s and a length of 3 s give 2 s to 8 s of the source, which at
        // 44100 Hz is samples 88200 to 352800.
        start = s * speed;
        end = (length + s) * speed;
    }

    // Id 3 passes both this test and the next, so it sets both markers; 1 and 2 leave the other
    // marker alone.
    if (itemID != 2)
        loop.setInMarker ((juce::int64) (start * sr));

    if (itemID != 1)
        loop.setOutMarker ((juce::int64) (end * sr));

    clip.markChanged();
}

void AudioClipBaseSelectableClass::showLoopStartEndMenu (AudioClipBase& clip)
{
    const auto choice = ApplicationServices::get().showMenu (createLoopStartEndMenu());

    if (Selectable::isSelectableValid (&clip))
        applyLoopStartEndChoice (choice, clip);
}

//==============================================================================
AudioClipBaseSelectableClass::BeatSensitivityComp::BeatSensitivityComp (AudioClipBase& c)
    : clip (c)
{
    slider.setName (TRANS ("Sensitivity"));
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 1.0);
    slider.setValue (clip.getBeatSensitivity(), juce::sendNotificationAsync);
    // The static is shared by all such sliders, so it is reset to this clip's value. Otherwise
    // picking the item without moving the slider could apply a value left from another clip.
    pendingSensitivity = clip.getBeatSensitivity();
    slider.addListener (this);
    addAndMakeVisible (slider);
}

AudioClipBaseSelectableClass::BeatSensitivityComp::~BeatSensitivityComp()
{
    // A drag that stopped just before the menu closed still counts.
    if (isTimerRunning() && Selectable::isSelectableValid (&clip))
        applyPendingSensitivity (clip);
}

void AudioClipBaseSelectableClass::BeatSensitivityComp::applyPendingSensitivity (AudioClipBase& c)
{
    // Makes repeated calls harmless: after the timer has applied a value, the destructor or the
    // menu result finds no difference and opens no further undo step.
    if (std::abs (pendingSensitivity - c.getBeatSensitivity()) <= 0.001f)
        return;

    undoOpenTransaction (c.edit);

    // Read after the undo above, which may itself have changed the detection flag.
    if (! c.getAutoDetectBeats())
        c.setAutoDetectBeats (true);

    c.setBeatSensitivity (pendingSensitivity);
}

void AudioClipBaseSelectableClass::BeatSensitivityComp::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 230;
    idealHeight = 24;
}

void AudioClipBaseSelectableClass::BeatSensitivityComp::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::PopupMenu::textColourId));
    // The font follows the row height: 24 pixels give 14.4. The label takes 0.49 of the width,
    // leaving a small gap before the slider's half.
    g.setFont ((float) getHeight() * 0.6f);
    g.drawFittedText (TRANS ("Beat sensitivity") + ": ",
                      getLocalBounds().withWidth ((int) ((float) getWidth() * (labelProportion - 0.01f))),
                      juce::Justification::centred, 1);
}

void AudioClipBaseSelectableClass::BeatSensitivityComp::resized()
{
    slider.setBounds (getLocalBounds().removeFromRight ((int) ((float) getWidth() * (1.0f - labelProportion))));
}

void AudioClipBaseSelectableClass::BeatSensitivityComp::sliderValueChanged (juce::Slider*)
{
    // Stores the value at once, so it is available even if the menu closes before the timer fires.
    // Restarting the timer on each movement postpones the write to the clip until the slider
    // rests.
    pendingSensitivity = (float) slider.getValue();
    startTimer (debounceMs);
}

void AudioClipBaseSelectableClass::BeatSensitivityComp::timerCallback()
{
    // A JUCE timer repeats until stopped. Stopping it first also tells the destructor that nothing
    // is waiting.
    stopTimer();

    if (Selectable::isSelectableValid (&clip))
        applyPendingSensitivity (clip);
}
