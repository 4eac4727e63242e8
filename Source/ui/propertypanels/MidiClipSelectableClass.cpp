/*
 * Builds the property panel for MIDI clips, reads its values from the first selected clip and
 * applies edits to the selected ones. Rows not known here go to the common clip code. Each menu
 * comes as a pair of methods, one that builds it and one that applies the chosen id, and the ids
 * carry the data, so both sides must change together. A clip can vanish while a menu is open, so
 * the code that applies a choice checks that it still exists before touching it. Edits to notes,
 * controllers and programs open an undo transaction first.
 */
#include "MidiClipSelectableClass.h"
#include "HuePropertyComp.h"
#include "MidiCurrentProgramComp.h"
#include "NumberPropertyComp.h"
#include "QuantisationChooserHolder.h"
#include "RenderClips.h"
#include "SelectedObjects.h"
#include "../PredefinedGraphics.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/midi/fervaline_MidiControllerEvent.h>
#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_QuantisationType.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/audionodes/fervaline_LiveMidiInjectingAudioNode.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <limits>

using namespace fervaline_engine;

namespace
{
    ApplicationServices& services()     { return ApplicationServices::get(); }

    /** In the Edit tab showing the clip's Edit: the clip's track's MIDI editor shown, enlarged or
        hidden (as "trackExpansionMode" says), and the track scrolled into view. */
    void toggleMidiEditorOfTrack (MidiClip& clip)
    {
        auto* track = clip.getTrack();
        auto* windows = WindowManager::getInstance();
        // The tab is looked up only when the clip is on a track and the window manager exists; a
        // null at any of these steps ends in the return below.
        auto* tab = track != nullptr && windows != nullptr ? windows->findEditTabFor (clip.edit) : nullptr;

        if (tab == nullptr || tab->getEditViewState() == nullptr)
            return;

        tab->getEditViewState()->toggleTrackExpansion (*track);
        tab->scrollToShowTrack (*track);
    }

    // "All" program changes means all, at any beat: a fixed limit would keep the late ones of a
    // long clip at a fast tempo (48 hours at 240 bpm are 691,200 beats).
    void removeAllProgramChanges (MidiList& list, juce::UndoManager* um)
    {
        // lowest() is the most negative double. min() would be the smallest positive one and would
        // miss a program change at beat 0.
        list.removeControllersBetween (MidiControllerEvent::programChangeType, um,
                                       std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    }
    constexpr int programChange = MidiControllerEvent::programChangeType;

    double getCursorTime (EditViewState& viewState)
    {
        return (double) viewState.getCursorPositionAsValue().getValue();
    }

    void addProgramItems (juce::PopupMenu& menu, const MidiClip& clip, int bank, int baseId)
    {
        // A clip without an audio track still gets its 128 items, numbered from 1 and with empty
        // names.
        auto* track = clip.getAudioTrack();
        const bool zeroBased = track != nullptr && track->areMidiPatchesZeroBased();

        for (int p = 0; p < 128; ++p)
        {
            const auto name = track != nullptr ? track->getNameForMidiProgram (p, bank) : juce::String();
            // The id packs the bank into bits 8 to 15 and the program into the low byte, and
            // applyProgramMenuChoice() unpacks them: bank 2, program 5 is baseId + 517. This needs
            // a base whose low 16 bits are zero. The number in the text may start at 1, but the id
            // always holds the program counted from 0.
            menu.addItem (baseId + 256 * bank + p, juce::String (zeroBased ? p : p + 1) + ".  " + name);
        }
    }

    /** The programs for the whole clip or at the cursor: with one bank its programs, with more a
        submenu per bank. */
    juce::PopupMenu createProgramSubmenu (const MidiClip& clip, int numBanks, int baseId)
    {
        juce::PopupMenu menu;

        if (numBanks == 1)
        {
            addProgramItems (menu, clip, 0, baseId);
            return menu;
        }

        for (int bank = 0; bank < numBanks; ++bank)
        {
            juce::PopupMenu programs;
            addProgramItems (programs, clip, bank, baseId);
            menu.addSubMenu (clip.getBankName (bank), programs);
        }

        return menu;
    }
}

//==============================================================================
void MidiClipSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<MidiClipSelectableClass, MidiClip>();
}

float MidiClipSelectableClass::decibelsToVelocityPercent (float decibels)
{
    // The percentage is a share of the fader position at 0 dB, not of the gain, so 0 dB reads as
    // 100 and a louder clip as more than 100.
    return decibelsToFaderPosition (decibels) / decibelsToFaderPosition (0.0f) * 100.0f;
}

float MidiClipSelectableClass::velocityPercentToDecibels (float percent)
{
    // The reverse of decibelsToVelocityPercent() within 0 to 100: 100 leads back to the fader
    // position of 0 dB, and anything above is held there, so this never raises a clip above 0 dB.
    // A position of 0 is given as -100 dB without asking the fader curve.
    const auto position = decibelsToFaderPosition (0.0f) * juce::jlimit (0.0f, 100.0f, percent) / 100.0f;
    return position > 0.0f ? faderPositionToDecibels (position) : -100.0f;
}

juce::StringArray MidiClipSelectableClass::getChannelModes()
{
    // The index of an entry is the number of channels it stands for, with 0 for single channel
    // mode. getProperty() and setProperty() rely on this, so the order must not change.
    juce::StringArray modes (TRANS ("Single channel mode"));

    for (int n = 1; n <= 16; ++n)
        modes.add (juce::String (n) + " " + (n == 1 ? TRANS ("channel") : TRANS ("channels")));

    return modes;
}

//==============================================================================
juce::PopupMenu MidiClipSelectableClass::createDeleteContentMenu()
{
    juce::PopupMenu m;
    // Ids 1 to 3 work as bits in applyDeleteContentChoice(): 1 is the start, 2 is the end, and 3
    // is both.
    m.addItem (1, TRANS ("Delete notes beyond the start of the clip"));
    m.addItem (2, TRANS ("Delete notes beyond the end of the clip"));
    m.addItem (3, TRANS ("Delete notes beyond the start and end of clip"));
    m.addItem (4, TRANS ("Delete all notes from the clip"));
    m.addItem (5, TRANS ("Delete all controllers from the clip"));
    m.addItem (6, TRANS ("Delete all SysEx messages from the clip"));
    return m;
}

void MidiClipSelectableClass::applyDeleteContentChoice (int itemID, const juce::Array<MidiClip*>& clips)
{
    // Covers an id of 0 too, which means that nothing was chosen.
    if (itemID < 1 || itemID > 6)
        return;

    for (auto* c : clips)
    {
        // The clips were collected before the menu opened, and one may have been deleted since.
        if (! Selectable::isSelectableValid (c))
            continue;

        c->edit.startUndoTransactionTimer();
        auto* um = &c->edit.getUndoManager();
        auto& list = c->getCurrentTakeList();

        // Id 1 gives (true, false), 2 gives (false, true) and 3 gives (true, true).
        if (itemID <= 3)
            c->trimBeyondEnds ((itemID & 1) != 0, (itemID & 2) != 0, um);
        else if (itemID == 4)
            list.removeAllNotes (um);
        else if (itemID == 6)
            list.removeAllSysexes (um);
        else
        {
            // Id 5 is the one left. After the controllers are gone, the pitch wheel is set back to
            // its centre, 8192 in the range 0 to 16383, on all 16 channels, since notes of the
            // track may sound on any of them.
            list.removeAllControllers (um);

            // A bend left sounding would hang on with no event to take it back.
            if (auto* track = c->getAudioTrack())
                for (int channel = 1; channel <= 16; ++channel)
                    if (! LiveMidiInjectingAudioNode::injectMessage (*track, juce::MidiMessage::pitchWheel (channel, 8192)))
                        c->edit.callListeners (0, track);
        }
    }
}

//==============================================================================
int MidiClipSelectableClass::getNumberOfBanksShown()
{
    const auto value = GlobalFunctions::getSettingValue (SettingKeys::numberOfMidiBanks).toString().trim();

    // A setting that is empty or holds anything but digits, such as "-3" or "2.5", counts as one
    // bank.
    if (value.isEmpty() || ! value.containsOnly ("0123456789"))
        return 1;

    // Three or more digits go straight to 16, so a very long number never reaches the conversion
    // to int, where it could overflow. "0" gives 1 and "20" gives 16.
    return juce::jlimit (1, 16, value.length() > 2 ? 16 : value.getIntValue());
}

juce::PopupMenu MidiClipSelectableClass::createProgramMenu (MidiClip& clip, double cursorTime)
{
    const auto numBanks = getNumberOfBanksShown();
    // Seconds from the start of the clip to the cursor; negative when the cursor is before the
    // clip.
    const auto sinceStart = cursorTime - clip.getStart();
    const auto wholeClipText = TRANS ("Set the program for this entire clip");
    const auto atCursorText = TRANS ("Insert a program change at the cursor position");

    juce::PopupMenu m;
    m.addSubMenu (wholeClipText, createProgramSubmenu (clip, numBanks, wholeClipProgramBaseId));

    // The end is exclusive: for a clip that starts at 10 s and lasts 4 s, a cursor at 10 s gets
    // the submenu and one at 14 s the greyed item. The id of that item, 1, is one that
    // applyProgramMenuChoice() ignores.
    if (sinceStart >= 0.0 && sinceStart < clip.getLength())
        m.addSubMenu (atCursorText, createProgramSubmenu (clip, numBanks, cursorProgramBaseId));
    else
        m.addItem (1, atCursorText, false);

    m.addSeparator();

    juce::PopupMenu banks;

    // Ids 50 to 65 stand for 1 to 16 banks, with a tick at the present number.
    for (int n = 1; n <= 16; ++n)
        banks.addItem (49 + n, juce::String (n), true, n == numBanks);

    m.addSubMenu (TRANS ("Number of banks to display"), banks);
    m.addItem (removeProgramChangesId, TRANS ("Remove all program-change messages from this clip"));
    m.addItem (toggleBankChangesId, TRANS ("Send bank-change message on program change"), true, clip.isSendingBankChanges());
    return m;
}

void MidiClipSelectableClass::applyProgramMenuChoice (int itemID, MidiClip& clip, double cursorTime)
{
    // The number of banks is a global setting, so it is stored without a check of the clip, an
    // undo transaction or a change mark. Id 53 stores "4".
    if (itemID >= 50 && itemID <= 65)
    {
        GlobalFunctions::setSettingValue (SettingKeys::numberOfMidiBanks, juce::String (itemID - 49));
        return;
    }

    // Each of the two program menus has room for 16 banks of 256 ids above its base. The limit of
    // 16 matches the largest number of banks that can be shown.
    const bool isProgram = (itemID >= cursorProgramBaseId && itemID < cursorProgramBaseId + 16 * 256)
                        || (itemID >= wholeClipProgramBaseId && itemID < wholeClipProgramBaseId + 16 * 256);

    // Unknown ids and deleted clips must leave before the undo transaction starts and before the
    // clip's Edit is used.
    if ((itemID != removeProgramChangesId && itemID != toggleBankChangesId && ! isProgram)
         || ! Selectable::isSelectableValid (&clip))
        return;

    clip.edit.startUndoTransactionTimer();
    auto* um = &clip.edit.getUndoManager();
    auto& list = clip.getCurrentTakeList();

    if (itemID == toggleBankChangesId)
    {
        clip.setSendingBankChanges (! clip.isSendingBankChanges());
    }
    else if (itemID == removeProgramChangesId)
    {
        removeAllProgramChanges (list, um);
    }
    else
    {
        // Undoes the packing of addProgramItems(). An offset of 517 gives bank 517 >> 8 = 2 and
        // program 517 & 255 = 5, which is stored as 5 * 128 = 640, because the value is kept seven
        // bits up.
        const auto bank = (itemID >> 8) & 255;
        const auto value = (itemID & 255) * 128;

        // Bits 16 to 23 tell the two program menus apart: 1 there means at the cursor, anything
        // else the whole clip. Both base ids must keep to this.
        if (((itemID >> 16) & 255) == 1)
        {
            // Other program changes in the clip stay, and the new one is placed at the beat under
            // the cursor.
            list.addControllerEvent (programChange, value, bank, um, clip.timeToBeatPosition (cursorTime));
        }
        else
        {
            // The old changes must go first, as the removal covers beat 0 as well and would take
            // the new event with it. Afterwards the clip has a single program from its start on.
            removeAllProgramChanges (list, um);
            list.addControllerEvent (programChange, value, bank, um, 0.0);
        }
    }

    clip.markChanged();
}

//==============================================================================
PropertyCompSet MidiClipSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* clip = dynamic_cast<MidiClip*> (selection.getFirst());

    // A selection of mixed types gets just the rows that clips have in common, since the rows
    // below need MIDI clips throughout.
    if (! allItemsShareType (selection) || clip == nullptr)
    {
        addCommonClipProperties (set, selection);
        return set;
    }

    const auto n = selection.size();
    const bool single = n == 1;
    auto* edit = &clip->edit;
    const auto format = edit->getTimecodeFormat();
    // Makes a new copy of the shared speaker shape at each call, so a button is never handed the
    // object that PredefinedGraphics holds.
    auto speaker = [] { return new juce::Path (PredefinedGraphics::getInstance().speakerShape); };

    // Neither id is handled in this class, so both names go on to the common clip code.
    set.addStringProperty (single ? "Name" : "Rename", TRANS ("Name of the clip"), 0, 0, 8, 1, false, false, 2.5f);
    set.addDurationProperty (edit, "Start", TRANS ("Start time of the clip"), 0, 1, 8, 2.5f, false, format);
    set.addDurationProperty (edit, "Length", TRANS ("Length of the clip"), 0, 2, 8, 2.5f, true, format);
    set.addDurationProperty (edit, "End", TRANS ("End time of the clip"), 0, 3, 8, 2.5f, false, format);
    set.addDurationProperty (edit, "Offset", TRANS ("Offset of the clip's contents, relative to its start"), 0, 4, 8, 2.5f, true, format);
    set.addComponent (new HuePropertyComp ("Colour", TRANS ("Changes the strip colour") + "$clipcolour$", selection, false, 2.5f),
                      0, 5, 8, 1);

    // The limits of 1 to 16 are applied again in getProperty() and setProperty(), so a change to
    // the range has to be made in all three places.
    set.addNumberProperty ("MIDI Channel", TRANS ("This MIDI channel number for notes in this clip") + "$midichannelforclip",
                           8, 0, 8, 1, true, false, 2.0f, false, nullptr, true, nullptr, 0, edit, 1.0, 16.0, 1.0, 1.0);
    set.addComponent (new NumberPropertyComp ("Velocity", TRANS ("The scaling factor to apply to the note velocities on the output of this clip"),
                                              selection, true, false, 2.0f, false, nullptr, true, nullptr, 0, edit,
                                              0.0, 100.0, 0.1, 1.0),
                      8, 1, 7, 1);

    using Chooser = QuantisationChooserHolder;
    // The quantise and groove rows use the same component in two modes. A quantise text that
    // arrives in setProperty() is applied by the same class, one clip at a time.
    set.addComponent (new Chooser (selection, TRANS ("Quantise"),
                                   TRANS ("The type of quantisation to apply. Click to change this, or use by dragging the cursor up/down"),
                                   Chooser::Mode::quantisation),
                      16, 0, 8, 1);
    set.addNumberProperty ("Amount", TRANS ("Lets you adjust how tightly quantised the notes are") + "$quantiseamount",
                           16, 1, 8, 1, true, false, 2.5f, false, nullptr, true, nullptr, 0, edit, 0.0, 100.0, 1.0, 1.0);
    set.addComponent (new Chooser (selection, TRANS ("Groove"),
                                   TRANS ("The groove template to apply to this clip. Click to change this, or use by dragging the cursor up/down"),
                                   Chooser::Mode::groove),
                      16, 2, 8, 1);
    set.addChoiceProperty ("Multi Channel", getChannelModes(), TRANS ("Sets the number of channels to use for overlapping notes"),
                           16, 3, 8, 1, nullptr);

    // Rows that act on a single clip, such as the looping and program menus, are left out for
    // several clips, which get merging and comping instead.
    if (single)
    {
        set.addButtonProperty ("Mute", TRANS ("Mute the current clip"), 15, 1, 1, 1, speaker(), 0.5f);
        set.addButton ("Show/Hide MIDI Editor", TRANS ("Shows/hides the MIDI editor for this track") + "$showhidemidieditor", 3, 0, 6, 8, 1);
        set.addButton ("Insert Program Change<p>", TRANS ("Inserts a program change message into this clip") + "$insertprogramchange", 3, 8, 2, 8, 1);
        set.addButton ("Delete MIDI Content<p>", {}, 2, 8, 6, 8, 1);
        // The program display needs a view state, so it is added only when a selection manager
        // that holds the clip has one.
        if (auto* manager = SelectionManager::findManagerHolding (clip))
            if (auto* viewState = manager->getEditViewState())
                set.addComponent (new MidiCurrentProgramComp (selection, *viewState), 8, 7, 16, 1);

        set.addButton ("Looping", TRANS ("Change this clip's loop properties") + "$cliploopingbutton", 3, 8, 3, 8, 1);
        set.addButtonPropertyWithTarget ("Remap on Tempo Change", {}, 3, 8, 4, 8, 1, nullptr, 0.4f, nullptr);
        set.addButtonPropertyWithTarget ("Show Note Automation", TRANS ("Shows or hides not automation for this clip"),
                                         1, 8, 5, 8, 1, nullptr, 0.4f, nullptr);

        // With a single take there is nothing to choose between, so no comp is offered.
        if (clip->getNumTakes (false) > 1)
            set.addButton ("Create Audio Comp<p>", TRANS ("Creates a new audio clip with rendered takes"), 1, 16, 5, 8, 1);
    }
    else
    {
        set.addButtonProperty ("Mute", TRANS ("Mute the current clip"), 15, 1, 1, 1, speaker(), 0.5f);
        set.addButton ("Merge MIDI Clips", TRANS ("Merges the selected MIDI clips together into one single clip") + "$mergemidi", 3, 16, 5, 8, 1);
        set.addButton ("Create Comp", TRANS ("Combine the selected clips to a new comp clip"), 1, 16, 7, 8, 1);
    }

    set.addButton ("Render Clip", TRANS ("Render the selected clips to a new audio clip"), 1, 16, 6, 8, 1);
    addClipActionButtons (true, set, selection);
    return set;
}

//==============================================================================
juce::var MidiClipSelectableClass::getProperty (const GetPropertyRequest& r)
{
    // With several clips selected, the panel shows the values of the first.
    auto* clip = dynamic_cast<MidiClip*> (r.selection.getFirst());

    if (clip == nullptr)
        return getCommonClipProperty (r);

    const auto& id = r.id;

    if (id == PropertyId ("MIDI Channel"))          return juce::jlimit (1, 16, clip->getCurrentTakeList().getMidiChannel());
    if (id == PropertyId ("Quantise"))              return clip->getQuantisationType().getTypeName (true);
    // The button shows whether the clip sounds, so the value is the opposite of the muted flag,
    // and setProperty() turns it round again.
    if (id == PropertyId ("Mute"))                  return ! clip->isMuted();
    // An index past the end of a juce::StringArray gives an empty string, so an odd channel count
    // shows no text.
    if (id == PropertyId ("Multi Channel"))         return getChannelModes()[clip->getMaxNumChannels()];
    if (id == PropertyId ("Show Note Automation"))  return clip->isShowingNoteAutomation();
    // Answered here so that the button's id does not go on to the common clip code.
    if (id == PropertyId ("Create Audio Comp<p>"))  return {};

    // The "<p>" belongs to the second text alone, as + binds tighter than the conditional. It goes
    // with the state in which a click opens a menu, like the other ids here that end in it; a
    // looping clip is switched back at once.
    if (id == PropertyId ("Looping"))
        return clip->isLooping() ? TRANS ("Disable Looping") : TRANS ("Loop this Clip") + "<p>";

    if (id == PropertyId ("Amount"))
    {
        const auto percent = clip->getQuantisationType().getProportion() * 100.0f;
        // Rounded, not cut: a stored 0.4 is 39.99999 per cent.
        return makeQuotedTextAndValueVar (juce::String (juce::roundToInt (percent)) + " %", percent);
    }

    if (id == PropertyId ("Velocity"))
    {
        // The clip keeps its velocity scaling as a volume in decibels, so the row converts on the
        // way out, and setProperty() converts on the way in.
        const auto percent = decibelsToVelocityPercent (clip->getVolumeDb());
        return makeQuotedTextAndValueVar (juce::String (percent, 1) + "%", percent);
    }

    return getCommonClipProperty (r);
}

void MidiClipSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto clips = getSelectedObjectsOfType<MidiClip> (r.selection);
    const auto& id = r.id;

    // Without an Edit there is no undo transaction to start, so such requests are left to the
    // common clip code.
    if (clips.isEmpty() || r.context.edit == nullptr)
    {
        setCommonClipProperty (r);
        return;
    }

    auto& edit = *r.context.edit;
    auto* viewState = r.context.viewState;
    // Empty when the value is no number; the numeric rows below then change nothing.
    const auto number = readNumber (r.value);

    // Handled before the loop, so that the menu opens once and its choice applies to the whole
    // selection.
    if (id == PropertyId ("Delete MIDI Content<p>"))
    {
        applyDeleteContentChoice (services().showMenu (createDeleteContentMenu()), clips);
        return;
    }

    if (id == PropertyId ("Merge MIDI Clips"))
    {
        // An array of MidiClip pointers does not convert to one of Clip pointers, so the pointers
        // are copied over. Merging needs all the clips in one call and therefore also stays out of
        // the loop.
        juce::Array<Clip*> toMerge;

        for (auto* c : clips)
            toMerge.add (c);

        MidiClip::mergeMidiClips (toMerge);
        return;
    }

    for (auto* c : clips)
    {
        if (id == PropertyId ("MIDI Channel"))
        {
            if (number)
            {
                edit.startUndoTransactionTimer();
                // Rounded first and then limited, so 16.7 becomes 17 and ends as 16.
                c->getCurrentTakeList().setMidiChannel (juce::jlimit (1, 16, juce::roundToInt (*number)));
            }
        }
        else if (id == PropertyId ("Velocity"))
        {
            if (number)
            {
                edit.startUndoTransactionTimer();
                c->setVolumeDb (velocityPercentToDecibels ((float) *number));
            }
        }
        else if (id == PropertyId ("Quantise"))
        {
            QuantisationChooserHolder::apply ({ c }, QuantisationChooserHolder::Mode::quantisation, r.value.toString(), nullptr);
        }
        else if (id == PropertyId ("Amount"))
        {
            if (number)
            {
                // Rounds to whole per cent before scaling: 40.4 becomes 40 and then 0.4.
                const auto amount = juce::roundToInt (*number) * 0.01f;

                if (std::abs (c->getQuantisationType().getProportion() - amount) > 0.01f)
                    c->getQuantisationType().setProportion (amount);
            }
        }
        else if (id == PropertyId ("Multi Channel"))
        {
            // A text that is not in the list has the index -1, which is raised to 0, single
            // channel mode.
            c->setMaxNumChannels (juce::jmax (0, getChannelModes().indexOf (r.value.toString())));
        }
        else if (id == PropertyId ("Mute"))
        {
            c->setMuted (! (bool) r.value);
        }
        else if (id == PropertyId ("Show Note Automation"))
        {
            c->setShowingNoteAutomation ((bool) r.value);
        }
        else if (id == PropertyId ("Insert Program Change<p>"))
        {
            if (viewState != nullptr)
            {
                // Read once, before the menu opens. The menu's enabled state and the inserted
                // event then go by the same time, even if the cursor moves while the menu is up.
                const auto cursor = getCursorTime (*viewState);
                applyProgramMenuChoice (services().showMenu (createProgramMenu (*c, cursor)), *c, cursor);
            }
        }
        else if (id == PropertyId ("Looping"))
        {
            if (c->isLooping())
            {
                c->disableLooping();
            }
            else
            {
                juce::PopupMenu m;

                // The item id is the loop count itself, so the result of the menu can be passed
                // straight on. No entry may have the id 0, which stands for no choice.
                for (int count : { 2, 3, 4, 8, 16, 32 })
                    m.addItem (count, TRANS ("Loop") + " x" + juce::String (count));

                // The clip is checked after the menu closes, since it may have been deleted while
                // the menu was open.
                if (const auto count = services().showMenu (m); count != 0 && Selectable::isSelectableValid (c))
                    c->setNumberOfLoops (count);
            }
        }
        else if (id == PropertyId ("Show/Hide MIDI Editor"))
        {
            toggleMidiEditorOfTrack (*c);
        }
        else if (id == PropertyId ("Create Audio Comp<p>"))
        {
            if (viewState != nullptr)
                showAudioCompClipMenu (*viewState, *c);
        }
        else
        {
            // The request carries the whole selection, so one call is enough. Going on with the
            // loop would apply it again for every further clip.
            setCommonClipProperty (r);
            return;
        }
    }
}
