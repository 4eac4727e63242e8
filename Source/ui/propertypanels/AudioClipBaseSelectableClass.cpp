/*
 * Builds the property pane for selected audio clips, supplies the text and states its rows show,
 * and applies what the user enters. createPropertySet lays out rows under string ids, getProperty
 * answers for an id from the first selected clip, and setProperty carries the new value to the
 * clips, so an id has to be spelt alike wherever it appears. Ids not handled here go to the common
 * clip methods. Several actions wait on a menu or dialogue during which a clip may be deleted,
 * which is why pointers are checked again with isSelectableValid.
 */
#include "AudioClipBaseSelectableClass.h"
#include "../edit/WarpTimePreviewComponent.h"
#include "../workspace/MediaPreviewComponent.h"
#include "ButtonPropertyComp.h"
#include "ChannelChooserComponent.h"
#include "ClipPanelMenus.h"
#include "HuePropertyComp.h"
#include "MissingSourceSearch.h"
#include "SelectedObjects.h"
#include "TimeSigComp.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../../misc/UserSettings.h"
#include "../../misc/ApplicationState.h"
#include "../online/MarketplaceListings.h"
#include "../macros/PopupMenuUtilities.h"
#include "../tags/AddToLibraryDialogue.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipLevelChange.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/timestretch/fervaline_TimeStretcher.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_NoteNames.h>


using namespace fervaline_engine;

namespace
{
    ApplicationServices& services()     { return ApplicationServices::get(); }

    juce::Array<AudioClipBase*> getSelectedAudioClips (const SelectableList& selection)
    {
        return getSelectedObjectsOfType<AudioClipBase> (selection);
    }

    // Largest transposition in semitones, and with it the position of zero in the clip's pitch
    // choices. The list runs downwards, so index and semitones convert by subtracting from this
    // range: with 24, +3 semitones is index 21, and index 21 gives +3 again. getProperty and
    // setProperty both rely on this and must use the same range.
    int getPitchOffsetRange (const AudioClipBase& clip)
    {
        return clip.isUsingMelodyne() ? 12 : 24;
    }

    // Both the text shown for a clip without a root note and the text setProperty compares
    // against, so the two share this one function.
    juce::String getNoneEntry()
    {
        return "<" + TRANS ("None") + ">";
    }

    juce::StringArray getStretchChoices()
    {
        juce::StringArray choices (PropertyId ("No Time-Stretching").getDisplayText());
        choices.addArray (TimeStretcher::getPossibleModes (false));
        return choices;
    }

    /** The file a clip plays, as far as it exists: its source file, else its rendered copy. */
    bool hasViewableSource (AudioClipBase& clip)
    {
        return clip.getSourceFile().existsAsFile() || clip.getPlaybackFile().getFile().existsAsFile();
    }

    juce::Array<AudioClipBase*> getAudioClipsOf (Edit& edit)
    {
        juce::Array<AudioClipBase*> clips;

        for (auto* t : edit.getClipTracks())
            for (auto* c : t->getClips())
                if (auto* a = dynamic_cast<AudioClipBase*> (c))
                    clips.add (a);

        return clips;
    }

    /** A clip without a signature reads "0/0", and the two-field row sends the side not picked
        as it reads: a side of 0 stays as the clip has it, 4 when the clip has none. */
    juce::String withKnownSides (const juce::String& text, const LoopInfo& loop)
    {
        if (! text.containsChar ('/'))
            return text;

        auto top = text.upToFirstOccurrenceOf ("/", false, false).trim();
        auto bottom = text.fromFirstOccurrenceOf ("/", false, false).trim();
        auto known = [] (int v) { return juce::String (v > 0 ? v : 4); };

        // With a clip in 3/4, "0/8" becomes "3/8"; with a clip that has no signature, "6/0"
        // becomes "6/4". A side other than 0 passes through for parseTimeSignature to judge.
        if (top == "0")     top = known (loop.getNumerator());
        if (bottom == "0")  bottom = known (loop.getDenominator());

        return top + "/" + bottom;
    }

    // A key's position plus one is its fade type, so "fis" is type 4 and both arrays must keep the
    // same order. The last letter of the key also picks the curve drawn by createFadeShapeIcon.
    const char* const fadeInKeys[]  = { "fil", "fiv", "fic", "fis" };     // fade types 1 .. 4
    const char* const fadeOutKeys[] = { "fol", "fov", "foc", "fos" };

    /** The fade type (1 .. 4) a curve key stands for, 0 for other keys. */
    int getFadeType (const PropertyId& id, bool fadeIn)
    {
        for (int i = 0; i < 4; ++i)
            if (id == PropertyId (fadeIn ? fadeInKeys[i] : fadeOutKeys[i]))
                return i + 1;

        return 0;
    }
}

//==============================================================================
void WaveAudioClipSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<WaveAudioClipSelectableClass, WaveAudioClip>();
}

//==============================================================================
juce::Path AudioClipBaseSelectableClass::createFadeShapeIcon (const juce::String& key)
{
    juce::Path p;
    const bool fadeIn = key.startsWith ("fi");

    // Fade-ins rise from the bottom left to the top right; fade-outs are their mirror images.
    auto x = [fadeIn] (float v) { return fadeIn ? v : 1.0f - v; };

    // In the unit square y grows downwards, so 1 is the bottom. The outline starts at the silent
    // corner, runs along the bottom to the loud side and up it, and the curve chosen below brings
    // it back to the start, which leaves the area under the fade filled.
    p.startNewSubPath (x (0.0f), 1.0f);
    p.lineTo (x (1.0f), 1.0f);
    p.lineTo (x (1.0f), 0.0f);

    const auto shape = key.getLastCharacter();

    // The control point sets the bend: (0.2, 0.2) pulls the curve above the diagonal, (0.8, 0.8)
    // pulls it below, and 's' joins two bends at the centre (0.5, 0.5). Other letters give the
    // straight line.
    if (shape == 'v')       p.quadraticTo (x (0.2f), 0.2f, x (0.0f), 1.0f);
    else if (shape == 'c')  p.quadraticTo (x (0.8f), 0.8f, x (0.0f), 1.0f);
    else if (shape == 's')  { p.quadraticTo (x (0.55f), 0.1f, x (0.5f), 0.5f); p.quadraticTo (x (0.45f), 0.9f, x (0.0f), 1.0f); }
    else                    p.lineTo (x (0.0f), 1.0f);

    p.closeSubPath();
    return p;
}

// Fills three rows of eight columns: the two lengths and, under them, eight buttons one column
// wide, fade-in shapes in the left half and fade-out shapes in the right. Without an edit to
// supply a timecode format, the lengths use millisecs.
void AudioClipBaseSelectableClass::addFadeRows (PropertyCompSet& set, const SelectableList&, Edit* edit, int column, int row)
{
    const auto format = edit != nullptr ? edit->getTimecodeFormat() : TimeDisplayFormat::millisecs;
    set.addDurationProperty (edit, "Fade In", TRANS ("Length of fade-in"), column, row, 8, 3.0f, true, format);
    set.addDurationProperty (edit, "Fade Out", TRANS ("Length of fade-out"), column, row + 1, 8, 3.0f, true, format);

    int x = column;

    // The buttons follow a display order that differs from the type order in fadeInKeys;
    // getFadeType looks the key up, so a button's place has no effect on its type.
    for (auto* key : { "fiv", "fil", "fic", "fis", "fov", "fol", "foc", "fos" })
    {
        const auto tip = juce::String (key).startsWith ("fi") ? TRANS ("Set the shape of the fade-in curve")
                                                             : TRANS ("Set the shape of the fade-out curve");
        set.addButtonProperty (key, tip + "$fadeshape", x++, row + 2, 1, 1, new juce::Path (createFadeShapeIcon (key)), 0.5f);
    }
}

// Counts how many clips share each state and compares the counts with the size of the selection. A
// control is offered when it applies to the whole selection: with three clips of which one is in
// auto-tempo, autoTempo is 1, neither 3 nor 0, and the speed rows stay empty. Speed takes rows 1
// and 2, pitch or Melodyne rows 3 and 4.
void AudioClipBaseSelectableClass::addTimeStretchRows (Edit* edit, const SelectableList& selection, PropertyCompSet& set)
{
    int autoTempo = 0, pro = 0, melodyne = 0, autoPitch = 0;
    const auto clips = getSelectedAudioClips (selection);

    for (auto* c : clips)
    {
        autoTempo += c->getAutoTempo() ? 1 : 0;
        pro += c->getEffectiveStretchMode() == TimeStretcher::elastiquePro ? 1 : 0;
        melodyne += c->isUsingMelodyne() ? 1 : 0;
        autoPitch += c->getAutoPitch() ? 1 : 0;
    }

    const auto all = selection.size();

    set.addChoiceProperty ("Stretch", getStretchChoices(),
                           TRANS ("The type of time-stretch algorithm to use for this clip") + "$timestretchmode",
                           16, 0, pro == all ? 7 : 8, 1, nullptr);

    if (pro == all)
        set.addComponent (createTimeStretchOptionsButton (selection), 23, 0, 1, 1);

    if (autoTempo == all)
    {
        set.addTextProperty ("Speed Info", TRANS ("To manually control the clip's speed disable Auto-Tempo from the Loop Properties page"),
                             16, 1, 8, 2, 0.0f, textColour, -1.0f);
    }
    else if (autoTempo == 0)
    {
        set.addNumberProperty ("Speed", TRANS ("Playback speed ratio") + "$timestretchspeed$", 16, 1, 8, 1, true, false, 2.5f,
                               false, nullptr, true, nullptr, 0, edit, 0.01, 10.0, 0.001, 0.3);
        set.addButton ("Change Speed<p>", TRANS ("Sets the playback speed") + "$timestretchchangespeed$", 3, 16, 2, 8, 1);
    }

    // Auto-pitch matters only when no clip uses Melodyne; a single Melodyne clip replaces the
    // pitch rows with Melodyne's own actions.
    if (melodyne == 0 && autoPitch == all)
    {
        set.addTextProperty ("Pitch Info", TRANS ("To manually control the clip's pitch disable Auto-Pitch from the Loop Properties page"),
                             16, 3, 8, 2, 0.0f, textColour, -1.0f);
    }
    else if (melodyne == 0 && autoPitch == 0)
    {
        set.addNumberProperty ("Pitch", TRANS ("Playback pitch ratio") + "$timestretchpitch$", 16, 3, 8, 1, true, false, 2.5f,
                               false, nullptr, true, nullptr, 0, edit, -48.0, 48.0, 0.001, 1.0);
        set.addButton ("Change Pitch<p>", TRANS ("Sets the playback pitch") + "$timestretchchangepitch$", 3, 16, 4, 8, 1);
    }
    else if (melodyne != 0)
    {
        set.addButton ("Show Melodyne UI", TRANS ("Show Melodyne's editor"), 1, 16, 3, 8, 1);
        set.addButton ("Convert to MIDI clip", TRANS ("Use Melodyne to convert this audio clip to MIDI."), 1, 16, 4, 8, 1);
    }
}

//==============================================================================
PropertyCompSet AudioClipBaseSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    // A selection of mixed types gets just the common rows. After this check the first item's type
    // stands for the others, so casting it alone is enough below.
    if (! allItemsShareType (selection))
    {
        addCommonClipProperties (set, selection);
        return set;
    }

    auto* clip = dynamic_cast<AudioClipBase*> (selection.getFirst());

    if (clip == nullptr)
        return set;

    const bool single = selection.size() == 1;
    const bool isWave = dynamic_cast<WaveAudioClip*> (clip) != nullptr;
    auto* edit = &clip->edit;
    const auto format = edit->getTimecodeFormat();
    auto speaker = [] { return new juce::Path (PredefinedGraphics::getInstance().speakerShape); };

    // Positions are given as column, row, width and height on a grid of four blocks, each eight
    // columns wide, so a moved row must leave the cells of its neighbours free.
    set.addStringProperty (single ? "Name" : "Rename", TRANS ("Name of the clip"), 0, 0, 8, 1, false, false, 2.5f);
    set.addDurationProperty (edit, "Start", TRANS ("Start time of the clip"), 0, 1, 8, 2.5f, false, format);
    set.addDurationProperty (edit, "Length", TRANS ("Length of the clip"), 0, 2, 8, 2.5f, true, format);
    set.addDurationProperty (edit, "End", TRANS ("End time of the clip"), 0, 3, 8, 2.5f, false, format);
    set.addDurationProperty (edit, "Offset", TRANS ("Offset of the clip's contents, relative to its start"), 0, 4, 8, 2.5f, true, format);
    set.addButtonPropertyWithTarget ("Remap on Tempo Change", {}, 3, 16, 5, 8, 1, nullptr, 0.4f, nullptr);

    // The loop menu acts on one clip, and looping is not offered with Melodyne, so the row appears
    // for a single clip without it.
    if (single && ! clip->isUsingMelodyne())
        set.addButton ("Looping", TRANS ("Change this clip's loop properties") + "$cliploopingbutton", 3, 0, 6, 8, 1);

    set.addButton ("Apply Edge Fade", TRANS ("Applies a small fade to the edges of the clip to smooth avoid clicks when trimming"),
                   0, 0, 7, 8, 1);
    set.addButtonProperty ("Mute", TRANS ("Mute the current clip"), 15, 0, 1, 1, speaker(), 0.5f);
    set.addNumberProperty ("Gain", TRANS ("Gain"), 8, 0, 7, 1, true, false, 2.0f, false, nullptr, true, nullptr, 0, edit,
                           -100.0, 24.0, 0.01, 3.0);
    set.addNumberProperty ("Pan", TRANS ("Pan"), 8, 1, 8, 1, true, false, 2.0f, false, nullptr, true, nullptr, 0, edit,
                           -1.0, 1.0, 0.01, 1.0);
    set.addButton ("Apply X-Fade", TRANS ("Automatically creates a crossfade between overlapping clips") + "$autocrossfade", 0, 8, 6, 4, 1);
    set.addButtonPropertyWithTarget ("Drag X-Fade", TRANS ("Automatically crossfades overlapping clips when the clip is moved"),
                                     3, 12, 6, 4, 1, nullptr, 0.4f, nullptr);

    if (single && clip->getWaveInfo().numChannels > 1)
        set.addComponent (new ChannelChooserComponent (selection), 8, 2, 8, 1);

    // Several clips get a shorter pane and return here, before anything that describes one clip's
    // source or loop. The colour row goes to row 6, which is free because "Looping" is offered for
    // a single clip alone; with one clip it sits in row 5.
    if (! single)
    {
        addClipActionButtons (true, set, selection);
        addFadeRows (set, selection, edit, 8, 3);
        addTimeStretchRows (edit, selection, set);
        set.addComponent (new HuePropertyComp ("Colour", TRANS ("Changes the strip colour") + "$clipcolour$", selection, false, 4.0f),
                          0, 6, 8, 1);
        set.addButton ("Create Comp", TRANS ("Combine the selected clips to a new comp clip"), 1, 16, 6, 8, 1);
        set.addButton ("Render Clip", TRANS ("Render the selected clips to a new audio clip"), 1, 16, 7, 8, 1);
        return set;
    }

    addFadeRows (set, selection, edit, 8, 3);
    set.addButton ("Copy Fade to Automation", TRANS ("Copy fade curves to automation"), 3, 8, 7, 8, 1);
    addTimeStretchRows (edit, selection, set);
    set.addComponent (new HuePropertyComp ("Colour", TRANS ("Changes the strip colour") + "$clipcolour$", selection, false, 2.5f),
                      0, 5, 8, 1);

    // A clip whose file can be found gets the info button; one that should have a file but has
    // none gets the search button in the same cells; for other clips the cells stay empty.
    if (hasViewableSource (*clip))
        set.addButton ("View Source Info", TRANS ("Click to view the info for this clip's source media"), 1, 16, 7, 8, 1);
    else if (clip->usesSourceFile())
        set.addButton ("Set Source File...", TRANS ("Searches for the missing audio file that this clip refers to") + "$searchformissingaudiobutton",
                       3, 16, 7, 8, 1);

    if (! clip->isUsingMelodyne())
        set.addButtonPropertyWithTarget ("Reverse", TRANS ("Reverses the source file non-destructively"), 3, 16, 6, 8, 1, nullptr, 0.4f, nullptr);

    addClipActionButtons (true, set, selection);
    set.addButton ("Adjust Markers<p>", TRANS ("Adds/removes markers from this clip"), 3, 24, 5, 8, 1);

    if (ApplicationState::isMarketplaceEnabled())
        set.addButton ("Sell on Marketplace", TRANS ("Offers this clip's audio in the marketplace"), 3, 24, 7, 8, 1);
    set.addButton ("Render Clip", TRANS ("Render the selected clips to a new audio clip"), 1, 24, 6, 8, 1);

    //==============================================================================
    set.addSection (TRANS ("Loop Properties"));
    // Wave clips have a warp row at row 1, so the rows after it start at 2 instead of 1. The last
    // one, n + 5, is then row 7 or 6, the same row r that holds the buttons beneath the preview.
    const int n = isWave ? 2 : 1;

    set.addButtonPropertyWithTarget ("Auto-Pitch", TRANS ("Adjust the clip's pitch to match the master key-signature") + "$autopitch$",
                                     3, 0, 0, 4, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget ("Auto-Tempo", TRANS ("Adjust the clip's tempo to match the master tempo") + "$autotempo$",
                                     3, 4, 0, 4, 1, nullptr, 0.4f, nullptr);

    if (isWave && ! clip->isUsingMelodyne())
        set.addButtonPropertyWithTarget ("Warp Time", TRANS ("Enable warp time for this clip") + "$warptime$", 1, 0, 1, 8, 1, nullptr, 0.4f, nullptr);
    else if (isWave)
        set.addTextProperty ("Warp Info", TRANS ("Warp time is disabled when using Melodyne to stretch the clip"), 0, 1, 8, 1, 0.0f, textColour, -1.0f);

    set.addComponent (new TimeSigSettingSelectableClass::TimeSigComp (selection, TRANS ("Time signature") + "$looptimesig$"), 0, n, 8, 1);
    set.addStringProperty ("Root Tempo", TRANS ("Root tempo") + "$looproottempo$", 0, n + 1, 8, 1, false, false, 4.0f);
    set.addChoiceProperty ("Root Note", clip->getRootNoteChoices(), TRANS ("Root note") + "$looprootnote$", 0, n + 2, 8, 1, nullptr);
    set.addNumberProperty ("Beats", TRANS ("Length in beats") + "$loopbeats$", 0, n + 3, 8, 1, true, false, 4.0f, false, nullptr,
                           true, nullptr, 0, edit, 1.0, 512.0, 1.0, 1.0);
    set.addChoiceProperty ("Pitch Offset", clip->getPitchChoices(), TRANS ("Pitch") + "$looppitchoffset$", 0, n + 4, 8, 1, nullptr);
    const bool pro = clip->getEffectiveStretchMode() == TimeStretcher::elastiquePro;
    set.addChoiceProperty ("Stretch", getStretchChoices(),
                           TRANS ("The type of time-stretch algorithm to use for this clip") + "$timestretchmode", 0, n + 5, pro ? 7 : 8, 1, nullptr);

    if (pro)
        set.addComponent (createTimeStretchOptionsButton (selection), 7, n + 5, 1, 1);

    // A warped wave clip shows its markers over its waveform beside the loop rows.
    if (isWave && clip->getWarpTime() && ! clip->isUsingMelodyne() && clip->getWarpTimeManager() != nullptr)
    {
        set.addComponent (new WarpTimePreviewComponent (*clip, selection), 8, 0, 24, 8);
    }
    else
    {
        const int r = isWave ? 7 : 6;
        set.addComponent (new MediaPreviewComponent (*clip, selection), 8, 0, 24, r);
        set.addButton ("Loop Start/End<p>", TRANS ("Automatically sets the loop start and end points"), 3, 8, r, 8, 1);
        set.addButton ("Beat Points<p>", TRANS ("Searches the source file for beat points") + "$loopbeatpoints$", 3, 16, r, 8, 1);
        set.addButton ("Add to Library", TRANS ("Adds the current file to the loop library") + "$loopaddtolibrary$", 3, 24, r, 8, 1);
    }

    return set;
}

//==============================================================================
juce::var AudioClipBaseSelectableClass::getProperty (const GetPropertyRequest& r)
{
    // One clip, the first, answers for the whole selection; a selection without audio clips is
    // passed to the common properties.
    auto* clip = getSelectedAudioClips (r.selection).getFirst();

    if (clip == nullptr)
        return getCommonClipProperty (r);

    const auto& id = r.id;
    auto& loop = clip->getLoopInfo();

    if (id == PropertyId ("Gain"))          return makeDecibelValueVar (2, clip->getGainDB(), -100.0f);
    // The number comes first and the text to display follows in quotes: a pan of 0.25 gives
    // 0.250000"+0.25".
    if (id == PropertyId ("Pan"))           return juce::String::formatted ("%f\"%+.2f\"", (double) clip->getPan(), (double) clip->getPan());
    // Inverted: the button is on while the clip is audible. setProperty mirrors this by muting on
    // any value but "1".
    if (id == PropertyId ("Mute"))          return ! clip->isMuted();
    if (id == PropertyId ("Fade In"))       return juce::String::formatted ("%g", clip->getFadeIn());
    if (id == PropertyId ("Fade Out"))      return juce::String::formatted ("%g", clip->getFadeOut());
    if (id == PropertyId ("Drag X-Fade"))   return clip->getAutoCrossfade();
    if (id == PropertyId ("Auto-Pitch"))    return clip->getAutoPitch();
    if (id == PropertyId ("Auto-Tempo"))    return clip->getAutoTempo();
    if (id == PropertyId ("Warp Time"))     return clip->getWarpTime();
    if (id == PropertyId ("Reverse"))       return clip->getIsReversed();
    if (id == PropertyId ("Beats"))         return loop.getNumBeats();
    if (id == PropertyId ("Pitch"))         return juce::String (clip->getPitchChange(), 3);
    if (id == PropertyId ("Speed"))         return juce::String (clip->getSpeedRatio(), 3);

    // getFadeType gives 0 for other ids, so these two lines fall through for them. A shape button
    // is on when the first clip has its type.
    if (auto type = getFadeType (id, true))     return clip->getFadeInType() == type;
    if (auto type = getFadeType (id, false))    return clip->getFadeOutType() == type;

    if (id == PropertyId ("Copy Fade to Automation"))
        return id.getDisplayText() + "<p>";

    // The "<p>" belongs to the second text alone, because + binds tighter than the conditional:
    // switching looping on opens a menu of counts, switching it off acts at once.
    if (id == PropertyId ("Looping"))
        return clip->isLooping() ? TRANS ("Disable Looping") : TRANS ("Loop this Clip") + "<p>";

    if (id == PropertyId ("Root Tempo"))
    {
        // Two beats per second read as "120.00 bpm"; setProperty strips the unit again when the
        // text comes back.
        const auto info = clip->getWaveInfo();
        return juce::String (loop.getBeatsPerSecond (info.sampleRate, info.lengthInSamples) * 60.0, 2) + " bpm";
    }

    if (id == PropertyId ("Root Note"))
        return loop.getRootNote() < 0 ? getNoneEntry() : getNoteNameSharpAndFlat (loop.getRootNote());

    if (id == PropertyId ("Stretch"))
    {
        const auto mode = clip->getEffectiveStretchMode();
        return mode != TimeStretcher::disabled ? TimeStretcher::getNameOfMode (mode) : PropertyId ("No Time-Stretching").getDisplayText();
    }

    if (id == PropertyId ("Pitch Offset"))
        return clip->getPitchChoices()[getPitchOffsetRange (*clip) - clip->getTransposeSemitones (false)];

    if (id == PropertyId ("Time Signature"))
        return juce::String (loop.getNumerator()) + "/" + juce::String (loop.getDenominator());

    if (id == PropertyId ("Speed Info"))
        return TRANS ("Speed controls are currently unavailable as the clip is in Auto-Tempo mode");

    if (id == PropertyId ("Pitch Info"))
        return TRANS ("Pitch controls are currently unavailable as the clip is in Auto-Pitch mode");

    if (id == PropertyId ("Warp Info"))
        return TRANS ("Disable Melodyne to warp time");

    if (id == PropertyId ("File"))
    {
        // Prefers the file that exists, then the path the source item gives even if nothing is
        // there, then a placeholder in brackets. The placeholder is no absolute path, so
        // setProperty ignores it if it is sent back.
        if (clip->getSourceFile().existsAsFile())
            return clip->getSourceFile().getFullPathName();

        if (auto item = clip->getSourceItem())
            if (auto path = item->getSourceFile().getFullPathName(); path.isNotEmpty())
                return path;

        return "(" + TRANS ("Unknown file") + ")";
    }

    return getCommonClipProperty (r);
}

//==============================================================================
void AudioClipBaseSelectableClass::setRelativeLevel (const SetPropertyRequest& r, const juce::Array<AudioClipBase*>& clips, bool isGain)
{
    // Sets a single clip to the value itself but moves several by a common difference, so their
    // levels keep their distances. The caller must pass at least one clip, since the first
    // supplies the edit. Text that is no number changes nothing.
    auto& edit = clips.getFirst()->edit;
    const auto value = readNumber (r.value);

    if (! value.has_value())
        return;

    const auto level = isGain ? AudioClipLevelChange::Level::gainDb : AudioClipLevelChange::Level::pan;

    // Each value replaces the drag's last one in its open undo step (the change merges).
    edit.startUndoTransactionTimer();

    if (clips.size() == 1)
    {
        AudioClipLevelChange::apply (level, clips, { (float) *value });
        return;
    }

    // The differences are measured from the levels at the start of the drag: the first value
    // of a gesture (nothing open yet), a new selection, or other clips take a new snapshot, so
    // levels changed elsewhere in between are not overwritten by stale ones.
    auto* manager = SelectionManager::findManagerHolding (r.selection.getFirst());
    const auto changeCount = manager != nullptr ? manager->getChangeCount() : -1;

    if (edit.getUndoManager().getNumActionsInCurrentTransaction() == 0
         || changeCount != snapshot.selectionChangeCount || clips != snapshot.clips)
    {
        snapshot.selectionChangeCount = changeCount;
        snapshot.clips = clips;
        snapshot.gains.clearQuick();
        snapshot.pans.clearQuick();

        // Both levels are recorded together, so a pan change in the same undo step as a gain
        // change also finds its starting values.
        for (auto* c : clips)
        {
            snapshot.gains.add (c->getGainDB());
            snapshot.pans.add (c->getPan());
        }
    }

    const auto& from = isGain ? snapshot.gains : snapshot.pans;
    // With starting gains of -6, -3 and 0 dB, a new first value of -4 makes the difference 2 and
    // the gains -4, -1 and 2. If the drag goes on to -5, the difference is measured from -6 again,
    // giving -5, -2 and 1, so steps do not add up.
    const auto delta = (float) *value - (from.isEmpty() ? 0.0f : from.getFirst());
    juce::Array<float> values;
    values.ensureStorageAllocated (clips.size());

    for (int i = 0; i < clips.size(); ++i)
        values.add (from[i] + delta);

    AudioClipLevelChange::apply (level, clips, values);
}

void AudioClipBaseSelectableClass::doAutoCrossfade (AudioClipBase& clip)
{
    // The index picks the side: 0 for the clip overlapping the start, 1 for the one overlapping
    // the end.
    auto* previous = clip.getOverlappingClip (0);
    auto* next = clip.getOverlappingClip (1);

    if (previous == nullptr && next == nullptr)
    {
        services().showBubbleMessage (TRANS ("To use auto-crossfade, first select a clip that partially overlaps another"));
        return;
    }

    // A pair of bits: 1 is the start of the clip, 2 its end, 3 both. With a neighbour on just one
    // side there is nothing to ask, so the menu is skipped.
    int ends = previous != nullptr ? 1 : 2;

    if (previous != nullptr && next != nullptr)
    {
        juce::PopupMenu m;
        m.addItem (1, TRANS ("Crossfade at the start of this clip"));
        m.addItem (2, TRANS ("Crossfade at the end of this clip"));

        // Both ends are offered only if the next clip starts after the previous one ends;
        // otherwise the fade-in and the fade-out would run into each other inside this clip.
        if (next->getStart() > previous->getEnd())
            m.addItem (3, TRANS ("Crossfade both ends of this clip"));

        ends = services().showMenu (m);

        // Any of the three may have gone while the menu was open.
        if (ends == 0 || ! Selectable::isSelectableValid (&clip) || ! Selectable::isSelectableValid (previous)
             || ! Selectable::isSelectableValid (next))
            return;
    }

    clip.edit.startUndoTransactionTimer();

    if ((ends & 1) != 0)
    {
        // The fade spans the overlap: if the previous clip ends at 5.0 and this one starts at 4.5,
        // both fades last 0.5. Type 2 is the "fiv" and "fov" shape, so the two curves mirror each
        // other.
        const auto fade = previous->getEnd() - clip.getStart();
        clip.setFadeIn (fade);
        previous->setFadeOut (fade);
        clip.setFadeInType (2);
        previous->setFadeOutType (2);
    }

    if ((ends & 2) != 0)
    {
        const auto fade = clip.getEnd() - next->getStart();
        clip.setFadeOut (fade);
        next->setFadeIn (fade);
        clip.setFadeOutType (2);
        next->setFadeInType (2);
    }

    clip.edit.startUndoTransactionTimer();
}

//==============================================================================
juce::PopupMenu AudioClipBaseSelectableClass::createSpeedMenu()
{
    juce::PopupMenu m;

    // The id is the percentage itself, which applySpeedMenuChoice uses in its sum. 10000 lies
    // outside the percentages and marks the reset; 0 stays unused because it means a dismissed
    // menu.
    for (int percent : { 100, 50, 20, 10, 1 })
        m.addItem (percent, "+ " + juce::String (percent) + "%");

    m.addSeparator();
    m.addItem (10000, TRANS ("Reset to original speed"));
    m.addSeparator();

    for (int percent : { -1, -10, -20, -50 })
        m.addItem (percent, "- " + juce::String (-percent) + "%");

    return m;
}

void AudioClipBaseSelectableClass::applySpeedMenuChoice (int itemID, const juce::Array<AudioClipBase*>& clips)
{
    if (itemID == 0)
        return;

    for (auto* c : clips)
    {
        // The clips were collected before the menu opened, so each is checked before its first
        // use.
        if (! Selectable::isSelectableValid (c))
            continue;

        // Read before either change, because the rescale factor needs the old speed: going from
        // 1.0 to 1.5 scales the length by 0.667, so 6 seconds become 4.
        const auto ratio = c->getSpeedRatio();
        // The percentage is taken of the current speed, not of the original: from 1.0, +50% gives
        // 1.5, and -20% from there gives 1.2.
        const auto newRatio = itemID == 10000 ? 1.0 : ratio * itemID / 100.0 + ratio;

        // A ratio of zero or less would make the division below meaningless, so such a clip is
        // left as it was.
        if (newRatio <= 0.0)
            continue;

        // Rescaled about its start, the clip keeps its content: faster is shorter.
        c->rescale (c->getStart(), ratio / newRatio);
        c->setSpeedRatio (newRatio);
    }
}

juce::PopupMenu AudioClipBaseSelectableClass::createPitchMenu()
{
    juce::PopupMenu m;
    // Ids are cents, 100 to the semitone, so the octave is 1200; 10000 marks the reset, beyond the
    // steps offered.
    m.addItem (1200, TRANS ("+1 octave"));
    m.addSeparator();
    m.addItem (200, TRANS ("+2 semitones"));
    m.addItem (100, TRANS ("+1 semitone"));
    m.addSeparator();
    m.addItem (10, TRANS ("+10 cents"));
    m.addItem (1, TRANS ("+1 cent"));
    m.addSeparator();
    m.addItem (10000, TRANS ("Reset to original pitch"));
    m.addSeparator();
    m.addItem (-1, TRANS ("-1 cent"));
    m.addItem (-10, TRANS ("-10 cents"));
    m.addSeparator();
    m.addItem (-100, TRANS ("-1 semitone"));
    m.addItem (-200, TRANS ("-2 semitones"));
    m.addSeparator();
    m.addItem (-1200, TRANS ("-1 octave"));
    return m;
}

void AudioClipBaseSelectableClass::applyPitchMenuChoice (int itemID, const juce::Array<AudioClipBase*>& clips)
{
    if (itemID == 0)
        return;

    for (auto* c : clips)
    {
        if (! Selectable::isSelectableValid (c))
            continue;

        // Cents become semitones and are added to the current change: 1.5 with id 200 gives 3.5,
        // and id -10 takes away 0.1.
        auto pitch = itemID == 10000 ? 0.0f : (float) itemID / 100.0f + c->getPitchChange();

        // Matches the 12 semitones getPitchOffsetRange gives for Melodyne, so one octave up from
        // +5 stops at 12 rather than 17.
        if (c->isUsingMelodyne())
            pitch = juce::jlimit (-12.0f, 12.0f, pitch);

        c->setPitchChange (pitch);
    }
}

juce::PopupMenu AudioClipBaseSelectableClass::createMarkerMenu (AudioClipBase& clip, double t)
{
    // t counts from the clip's start. The end is excluded: in a clip 4 seconds long, t = 4.0 is
    // outside. Deleting stays available with the cursor outside, as it goes by the nearest marker.
    const bool inside = t >= 0.0 && t < clip.getLength();
    auto item = clip.getSourceItem();
    const bool hasMarks = item != nullptr && ! item->getMarks().isEmpty();

    juce::PopupMenu m;
    m.addItem (1, TRANS ("Add a marker at the cursor position"), inside);
    m.addItem (2, TRANS ("Move the nearest marker to the cursor position"), inside && hasMarks);
    m.addSeparator();
    m.addItem (3, TRANS ("Delete the marker nearest to the cursor"), hasMarks);
    m.addItem (4, TRANS ("Show Markers"), true, UserSettings::getInstance()->getFlagByte (showMarkersFlag));
    return m;
}

void AudioClipBaseSelectableClass::applyMarkerMenuChoice (int itemID, AudioClipBase& clip, double t)
{
    // A marker only goes where the clip plays, as the menu offers.
    const bool inside = t >= 0.0 && t < clip.getLength();

    // A dismissed menu (0), or an add or move with t outside the clip, ends in the last branch and
    // returns before any clip is told it changed.
    if (itemID == 1 && inside)          clip.addMark (t);
    else if (itemID == 2 && inside)     clip.moveMark (t);
    else if (itemID == 3)               clip.removeMark (t);
    else if (itemID == 4)               UserSettings::getInstance()->toggleFlagByte (showMarkersFlag);
    else                                return;

    // The strips read the marks, and whether to draw them, when their clip says it changed.
    if (itemID == 4)
        for (auto* c : getAudioClipsOf (clip.edit))
            c->markChanged();
    else
        clip.markChanged();
}

bool AudioClipBaseSelectableClass::parseTimeSignature (const juce::String& text, int& numerator, int& denominator)
{
    const auto t = text.trim();
    const auto slash = t.indexOfChar ('/');

    // No slash gives -1 and a leading slash 0, both refused here; a second slash shows up as a
    // different last position.
    if (slash <= 0 || slash != t.lastIndexOfChar ('/'))
        return false;

    const auto top = t.substring (0, slash).trim(), bottom = t.substring (slash + 1).trim();

    // Digits alone rule out signs and fractions, and two characters at most keep the number small:
    // "6 / 8" passes because each side was trimmed, "+3/4" and "004/4" do not.
    if (top.isEmpty() || bottom.isEmpty() || ! top.containsOnly ("0123456789") || ! bottom.containsOnly ("0123456789")
         || top.length() > 2 || bottom.length() > 2)
        return false;

    const auto n = top.getIntValue(), d = bottom.getIntValue();

    // The lower side must be a note length from the whole to the thirty-second, so "7/8" is taken
    // and "4/3" refused. A 0 is refused too, which is why setProperty fills such sides in first.
    if (n < 1 || n > 99 || ! (d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32))
        return false;

    // The outputs are written after the checks have passed, so a refused text leaves the caller's
    // values alone.
    numerator = n;
    denominator = d;
    return true;
}

//==============================================================================
void AudioClipBaseSelectableClass::chooseNewSourceFile (Clip& clip)
{
    auto item = clip.getSourceItem();
    // The file counts as missing only when there is a source item to name it, and that name
    // decides whether the search is offered. Otherwise the method goes straight to the file
    // browser.
    const bool missing = item != nullptr && ! clip.getSourceFile().existsAsFile();
    auto missingName = missing ? item->getSourceFileName() : juce::String();

    juce::File startFolder;

    // The browser starts in the folder of the source item's project, or of the edit's project when
    // there is no item; if no project is found, the start folder stays empty.
    if (auto project = item != nullptr ? item->findOwningProject() : clip.edit.findOwningProject())
        startFolder = project->getDirectory();

    int choice = 1;     // browse

    if (missingName.isNotEmpty())
    {
        choice = services().showYesNoCancelBox (TRANS ("Search for file"),
                                                TRANS ("Do you want to search through a directory for a file called \"XFNX\", or browse for a new file to use?")
                                                    .replace ("XFNX", missingName),
                                                TRANS ("Search Directory"), TRANS ("Browse"), TRANS ("Cancel"));

        // The yes/no/cancel answer: 1 search, 2 browse, 0 cancel.
        if (choice == 0 || ! Selectable::isSelectableValid (&clip))
            return;

        // The box counts the search as 1 and browsing as 2, while choice uses 1 for browsing, so
        // the two are swapped here.
        choice = choice == 1 ? 2 : 1;
    }

    if (choice == 1)
    {
        const auto patterns = clip.isMidi() ? "*.midi;*.mid"
                            : dynamic_cast<AudioClipBase*> (&clip) != nullptr ? "*.wav;*.aiff;*.aif;*.ogg;*.mp3;*.flac;*.au;*.voc;*.caf;*.w64;*.rx2;*.rcy;*.rex"
                                                                               : "*";
        const auto chosen = services().browseForFile (TRANS ("Select the new file that this clip should refer to"), startFolder, patterns, false);

        if (chosen.existsAsFile() && Selectable::isSelectableValid (&clip))
            clip.setSourceFile (chosen, true);

        return;
    }

    const auto folder = services().browseForFolder (TRANS ("Directory to search"), startFolder);

    if (! folder.isDirectory())
        return;

    MissingSourceSearch search (folder, missingName, maxFilesSearched);

    if (! services().runTaskWithProgressBar (search) || ! Selectable::isSelectableValid (&clip))
        return;

    const auto& matches = search.getMatches();

    if (matches.isEmpty())
    {
        services().showWarningMessage (TRANS ("Search for lost material"),
                                       TRANS ("No matching files were found in XFNX").replace ("XFNX", folder.getFullPathName()));
        return;
    }

    // Asks about the matches one by one and stops at the first accepted; if the user declines them
    // all, the clip keeps its present source. Each question gives the clip time to disappear, so
    // the check is repeated inside the loop.
    for (auto& match : matches)
    {
        const bool use = services().showOkCancelBox (TRANS ("Found file"),
                                                     TRANS ("Do you want to use the file \"XFNX\" as the source for this clip?")
                                                         .replace ("XFNX", match.getFullPathName()),
                                                     TRANS ("OK"), TRANS ("Cancel"));

        if (! Selectable::isSelectableValid (&clip))
            return;

        if (use)
        {
            clip.setSourceFile (match, true);
            clip.refreshSourceFilePath();
            return;
        }
    }
}

//==============================================================================
void AudioClipBaseSelectableClass::setProperty (const SetPropertyRequest& r)
{
    // The list is taken once, before any menu or dialogue opens, and its pointers may outlive
    // their clips; branches that go on using a clip after waiting for the user check it again.
    const auto clips = getSelectedAudioClips (r.selection);
    auto* first = clips.getFirst();

    if (first == nullptr || r.context.edit == nullptr)
    {
        setCommonClipProperty (r);
        return;
    }

    auto& edit = *r.context.edit;
    const auto& id = r.id;
    auto number = [&] { return readNumber (r.value); };
    // Used where a change alters which rows fit the clip: with auto-tempo on, for instance,
    // addTimeStretchRows replaces the speed controls by a note.
    auto refreshShowing = [&] { for (auto* c : clips) SelectionManager::refreshManagersShowing (c); };

    if (id == PropertyId ("Gain") || id == PropertyId ("Pan"))
    {
        setRelativeLevel (r, clips, id == PropertyId ("Gain"));
    }
    else if (id == PropertyId ("Mute"))
    {
        for (auto* c : clips)
            c->setMuted (r.value.toString() != "1");
    }
    else if (id == PropertyId ("File"))
    {
        const auto text = r.value.toString();

        // Only an absolute path to a file that is there becomes a source; "$browse" asks.
        if (text.startsWithIgnoreCase ("$browse"))
            chooseNewSourceFile (*first);
        else if (juce::File::isAbsolutePath (text) && juce::File (text).existsAsFile())
            for (auto* c : clips)
                c->setSourceFile (juce::File (text), true);
    }
    else if (id == PropertyId ("Fade In") || id == PropertyId ("Fade Out"))
    {
        // An unreadable value stops here, before the open transaction is undone, so the fades stay
        // as they were.
        if (auto seconds = number())
        {
            undoOpenTransaction (edit);

            for (auto* c : clips)
                if (id == PropertyId ("Fade In"))
                    c->setFadeIn (*seconds);
                else
                    c->setFadeOut (*seconds);
        }
    }
    else if (auto inType = getFadeType (id, true))
    {
        for (auto* c : clips)
            c->setFadeInType (inType);
    }
    else if (auto outType = getFadeType (id, false))
    {
        for (auto* c : clips)
            c->setFadeOutType (outType);
    }
    else if (id == PropertyId ("Apply X-Fade"))
    {
        doAutoCrossfade (*first);
    }
    else if (id == PropertyId ("Drag X-Fade"))
    {
        for (auto* c : clips)
            c->setAutoCrossfade ((bool) r.value);
    }
    else if (id == PropertyId ("Copy Fade to Automation"))
    {
        // The transfer is offered for a clip on an audio track; elsewhere the button does nothing.
        if (dynamic_cast<AudioTrack*> (first->getTrack()) != nullptr)
        {
            juce::PopupMenu m;
            m.addItem (1, TRANS ("Transfer Fade-in to Automation"));
            m.addItem (2, TRANS ("Transfer Fade-out to Automation"));

            if (const auto choice = services().showMenu (m); choice != 0 && Selectable::isSelectableValid (first))
                first->copyFadeToAutomation (choice == 1);
        }
    }
    else if (id == PropertyId ("Apply Edge Fade"))
    {
        for (auto* c : clips)
            c->applyMinimumFades();
    }
    else if (id == PropertyId ("Stretch"))
    {
        for (auto* c : clips)
        {
            c->setTimeStretchMode (TimeStretcher::getModeFromName (r.value.toString()));

            // Asked after the new mode is set, so it reflects the choice just made. The pane has
            // no reverse or warp button for a Melodyne clip, so both are switched off here rather
            // than left on out of the user's reach.
            if (c->isUsingMelodyne())
            {
                c->setIsReversed (false);
                c->setWarpTime (false);
            }
        }

        edit.startUndoTransactionTimer();

        if (auto* manager = SelectionManager::findManagerHolding (first))
            manager->changed();
    }
    else if (id == PropertyId ("Looping"))
    {
        // Checked for the whole selection before anything changes. A clip that already loops
        // passes even without a source length, so its looping can still be turned off.
        for (auto* c : clips)
        {
            if (c->getSourceLength() <= 0.0 && ! c->isLooping())
            {
                services().showBubbleMessage (TRANS ("Only clips which refer to a valid source be looped"));
                return;
            }
        }

        if (first->isLooping())
        {
            first->disableLooping();
        }
        else
        {
            juce::PopupMenu m;

            for (int count : { 2, 3, 4, 8, 16, 32 })
                m.addItem (count, TRANS ("Loop") + " x" + juce::String (count));

            if (const auto count = services().showMenu (m); count != 0 && Selectable::isSelectableValid (first))
                first->setNumberOfLoops (count);
        }
    }
    else if (id == PropertyId ("Sell on Marketplace"))
    {
        MarketplaceListings::createMarketplaceListingForItem (*first);
    }
    else if (id == PropertyId ("View Source Info"))
    {
        if (auto item = first->getSourceItem())
        {
            if (auto* manager = SelectionManager::findManagerHolding (first))
                manager->selectOnly (item.get());
        }
        else
        {
            services().showBubbleMessage (first->hasAnyTakes() ? TRANS ("Flatten the comp first to view its source file")
                                                               : TRANS ("Couldn't find the source media for this clip"));
        }
    }
    else if (id == PropertyId ("Adjust Markers<p>"))
    {
        auto item = first->getSourceItem();

        if (r.context.viewState == nullptr)
            return;

        if (item == nullptr)
        {
            services().showBubbleMessage (TRANS ("This clip doesn't refer back to any source material"));
            return;
        }

        if (auto project = item->findOwningProject(); project != nullptr && project->isReadOnly())
        {
            services().showBubbleMessage (TRANS ("Can't change the markers for media belonging to a read-only project"));
            return;
        }

        // Turns the edit's cursor into a time within the clip: cursor 12.0 and start 10.0 give
        // 2.0. It is read once, so the menu's enabled items and the action afterwards refer to the
        // same place even if the cursor moves meanwhile.
        const auto t = r.context.viewState->cursorPosition.get() - first->getStart();
        const auto choice = services().showMenu (createMarkerMenu (*first, t));

        if (Selectable::isSelectableValid (first))
            applyMarkerMenuChoice (choice, *first, t);
    }
    else if (id == PropertyId ("Auto-Pitch"))
    {
        const bool on = (bool) r.value;

        // Switching off is always allowed: a clip without a root note must not be stuck on.
        if (on)
        {
            // One clip without a root note stops the change for the whole selection, before any
            // clip has been switched.
            for (auto* c : clips)
            {
                if (c->getLoopInfo().getRootNote() < 0)
                {
                    services().showBubbleMessage (TRANS ("Auto-Pitch") + "\n\n" + TRANS ("A clip must have a root note set before it can be set to auto-pitch"));
                    return;
                }
            }
        }

        for (auto* c : clips)
            c->setAutoPitch (on);

        refreshShowing();
    }
    else if (id == PropertyId ("Auto-Tempo"))
    {
        for (auto* c : clips)
        {
            c->setAutoTempo ((bool) r.value);
            juce::ignoreUnused (c->getSourceLength());
        }

        refreshShowing();
    }
    else if (id == PropertyId ("Warp Time"))
    {
        for (auto* c : clips)
            c->setWarpTime ((bool) r.value);

        refreshShowing();
    }
    else if (id == PropertyId ("Reverse"))
    {
        for (auto* c : clips)
            c->setIsReversed ((bool) r.value);
    }
    else if (id == PropertyId ("Root Tempo"))
    {
        // Keeps digits and the point, so "120.00 bpm" as shown by getProperty reads back as 120.
        const auto bpm = r.value.toString().retainCharacters ("0123456789.").getDoubleValue();

        for (auto* c : clips)
        {
            const auto info = c->getWaveInfo();
            c->getLoopInfo().setBpm (bpm, info.sampleRate, info.lengthInSamples);
            c->markChanged();
        }
    }
    else if (id == PropertyId ("Root Note"))
    {
        const auto text = r.value.toString();
        const bool none = text == getNoneEntry();
        // The clip keeps the key as 0 .. 11; a text that names no key changes nothing.
        const auto note = getKeyIndexFromNoteName (text);
        // Note 69 becomes key 9; -1 stands for no root note, the negative value that getProperty
        // and the "Auto-Pitch" branch test for.
        const auto key = none ? -1 : note - 60;

        // A text is accepted only if it is one of the spellings of the note it was looked up as;
        // the "none" entry skips this test.
        if (! none && ! getNoteNameSpellings (note).contains (text))
            return;

        for (auto* c : clips)
        {
            c->getLoopInfo().setIntProperty ("rootNote", key);

            // Auto-pitch needs a root note, so clearing the note clears it as well, and the clip
            // is not left in a state that the "Auto-Pitch" branch would refuse to set.
            if (none)
                c->setAutoPitch (false);

            c->markChanged();
            SelectionManager::refreshManagersShowing (c);
        }
    }
    else if (id == PropertyId ("Pitch Offset"))
    {
        // The text is looked up in each clip's own choices, because the range differs: index 10 is
        // +14 with a range of 24 and +2 with 12. A text that a clip does not offer gives -1 and
        // leaves that clip alone.
        for (auto* c : clips)
            if (const auto index = c->getPitchChoices().indexOf (r.value.toString()); index >= 0)
                c->setTransposeSemiTones (juce::jlimit (-24, 24, getPitchOffsetRange (*c) - index));
    }
    else if (id == PropertyId ("Beats"))
    {
        if (auto beats = number(); beats.has_value() && *beats > 0.0)
        {
            for (auto* c : clips)
            {
                c->getLoopInfo().setNumBeats (*beats);
                c->markChanged();
            }
        }
    }
    else if (id == PropertyId ("Time Signature"))
    {
        for (auto* c : clips)
        {
            // Parsed anew for each clip, since a side of 0 is filled in from that clip's own
            // signature: "0/8" may become 3/8 in one and 4/8 in another.
            int numerator = 0, denominator = 0;

            if (parseTimeSignature (withKnownSides (r.value.toString(), c->getLoopInfo()), numerator, denominator))
            {
                c->getLoopInfo().setIntProperty ("numerator", numerator);
                c->getLoopInfo().setIntProperty ("denominator", denominator);
                c->markChanged();
            }
        }
    }
    else if (id == PropertyId ("Add to Library"))
    {
        // One library for every dialogue. The selection stays: clearing it would rebuild the
        // pane, and delete this row, while the dialogue runs.
        const juce::SharedResourcePointer<LoopLibrary> library;

        for (auto* c : clips)
            if (Selectable::isSelectableValid (c))
                showAddToLibraryDialogue (c);
    }
    else if (id == PropertyId ("Pitch"))
    {
        // Holds the value to the same -48 to 48 semitones that the "Pitch" row allows.
        if (auto pitch = number())
            for (auto* c : clips)
                c->setPitchChange (juce::jlimit (-48.0f, 48.0f, (float) *pitch));
    }
    else if (id == PropertyId ("Change Speed<p>"))
    {
        // A dismissed menu returns 0, which applySpeedMenuChoice ignores; it also checks that the
        // clips are still there.
        applySpeedMenuChoice (services().showMenu (createSpeedMenu()), clips);
    }
    else if (id == PropertyId ("Change Pitch<p>"))
    {
        applyPitchMenuChoice (services().showMenu (createPitchMenu()), clips);
    }
    else if (id == PropertyId ("Stretch Options"))
    {
        showTimeStretchOptionsMenu (*first);
    }
    else if (id == PropertyId ("Show Melodyne UI"))
    {
        first->showAraPluginWindow();
    }
    else if (id == PropertyId ("Convert to MIDI clip"))
    {
        first->createMidiClipFromAraNotes();
    }
    else if (id == PropertyId ("Beat Points<p>"))
    {
        showBeatPointsMenu (*first);
    }
    else if (id == PropertyId ("Loop Start/End<p>"))
    {
        showLoopStartEndMenu (*first);
    }
    else if (id == PropertyId ("Set Source File..."))
    {
        chooseNewSourceFile (*first);

        // With a file found, the pane can offer "View Source Info" in place of this button, so it
        // is refreshed if the clip still exists.
        if (Selectable::isSelectableValid (first))
            SelectionManager::refreshManagersShowing (first);
    }
    else
    {
        setCommonClipProperty (r);
    }
}
