#pragma once

#include "ClipSelectableClass.h"

#include <fervaline_engine/timestretch/fervaline_TimeStretcher.h>

class ButtonPropertyComp;

namespace fervaline_engine
{
    class AudioClipBase;
    class SelectionManager;
}

//==============================================================================
/**
    The panel class of audio clips: the clip's level and pan (several clips keep their
    differences), mute, fades and their curve shapes, channels, crossfades, reverse, speed and
    pitch, and on a second tab "Loop Properties" the clip's loop information (auto-pitch,
    auto-tempo, warp time, time signature, root tempo and note, beats, pitch offset, stretch).
    Rows it does not know go to ClipSelectableClass.

    The one state it keeps is the snapshot of the selected clips' gains and pans that a drag of
    several clips is measured from, taken anew at the start of each drag. Message thread.
*/
class AudioClipBaseSelectableClass  : public ClipSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    //==============================================================================
    /** "Fade In" and "Fade Out" at (column, row) and (column, row + 1), the eight curve buttons
        "fiv" ... "fos" in the row below. */
    static void addFadeRows (PropertyCompSet&, const fervaline_engine::SelectableList&, fervaline_engine::Edit*,
                             int column, int row);

    /** The stretch, speed and pitch rows at column 16, rows 0 .. 4. */
    static void addTimeStretchRows (fervaline_engine::Edit*, const fervaline_engine::SelectableList&, PropertyCompSet&);

    /** The icon of a curve button ("fiv", "fil", "fic", "fis", "fov", "fol", "foc", "fos") in the unit square. */
    static juce::Path createFadeShapeIcon (const juce::String& key);

    /** Crossfades the clip with the clips it overlaps at its start or end (asks which when both). */
    static void doAutoCrossfade (fervaline_engine::AudioClipBase&);

    /** "Change Speed<p>": ids +100, +50, +20, +10, +1, 10000 (reset), -1, -10, -20, -50 (percent). */
    static juce::PopupMenu createSpeedMenu();
    static void applySpeedMenuChoice (int itemID, const juce::Array<fervaline_engine::AudioClipBase*>&);

    /** "Change Pitch<p>": ids in cents, 10000 resets. */
    static juce::PopupMenu createPitchMenu();
    static void applyPitchMenuChoice (int itemID, const juce::Array<fervaline_engine::AudioClipBase*>&);

    /** "Adjust Markers<p>" at a time from the clip's start: ids 1 add a marker, 2 move the
        nearest, 3 delete the nearest, 4 show markers (ticked while they are shown). */
    static juce::PopupMenu createMarkerMenu (fervaline_engine::AudioClipBase&, double clipTime);
    static void applyMarkerMenuChoice (int itemID, fervaline_engine::AudioClipBase&, double clipTime);

    /** A time signature typed as "n/d": numerator 1 .. 99 over 1, 2, 4, 8, 16 or 32; false for
        anything else. */
    static bool parseTimeSignature (const juce::String&, int& numerator, int& denominator);

    /** The user points the clip at a new source file: by browsing, or by searching a folder for
        the missing file's name (MissingSourceSearch, behind the progress window). */
    static void chooseNewSourceFile (fervaline_engine::Clip&);

    /** The view flag that says whether clips draw their source's markers ("Show Markers"). */
    static constexpr int showMarkersFlag = 10;

    /** The most files the lost-file search looks at. */
    static constexpr int maxFilesSearched = 1000000;

    //==============================================================================
    // Stretch options, beat points and loop markers (AudioClipStretchOptions.cpp).

    /** The "Stretch Options" icon button, shown beside "Stretch" for clips stretched by the Pro mode. */
    static ButtonPropertyComp* createTimeStretchOptionsButton (const fervaline_engine::SelectableList&);

    /** Ids 1, 2 stereo mode, 3 synchronise, 4 formants, 512 .. 8 the peak pitch (envelope order). */
    static juce::PopupMenu createTimeStretchOptionsMenu (const fervaline_engine::TimeStretcher::ElastiqueProOptions&);
    static fervaline_engine::TimeStretcher::ElastiqueProOptions
        applyTimeStretchOptionsChoice (int itemID, fervaline_engine::TimeStretcher::ElastiqueProOptions);
    static void showTimeStretchOptionsMenu (fervaline_engine::AudioClipBase&);

    /** The slider of the beat-points menu; a drag is applied once, 100 ms after it stops. */
    class BeatSensitivityComp;

    /** Ids 5 detect tempo, 6 double, 7 half, 1 auto-detect, 4 the sensitivity, 2 a point at each
        beat, 3 clear. */
    static juce::PopupMenu createBeatPointsMenu (fervaline_engine::AudioClipBase&);
    static void applyBeatPointsChoice (int itemID, fervaline_engine::AudioClipBase&);
    static void showBeatPointsMenu (fervaline_engine::AudioClipBase&);

    /** Ids 1 start, 2 end, 3 both: the loop info's markers at the part of the source the clip plays. */
    static juce::PopupMenu createLoopStartEndMenu();
    static void applyLoopStartEndChoice (int itemID, fervaline_engine::AudioClipBase&);
    static void showLoopStartEndMenu (fervaline_engine::AudioClipBase&);

private:
    struct LevelSnapshot
    {
        int selectionChangeCount = -1;
        juce::Array<fervaline_engine::AudioClipBase*> clips;
        juce::Array<float> gains, pans;
    };

    LevelSnapshot snapshot;

    void setRelativeLevel (const SetPropertyRequest&, const juce::Array<fervaline_engine::AudioClipBase*>&, bool isGain);
};

//==============================================================================
/** The panel class of wave clips: the audio clip panel, registered for WaveAudioClip. */
class WaveAudioClipSelectableClass  : public AudioClipBaseSelectableClass
{
public:
    /** Enters this class for every WaveAudioClip (before the clip class that stands for the rest). */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);
};
