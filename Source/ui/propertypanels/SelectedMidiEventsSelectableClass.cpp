/*
 * Fills the properties panel for selected MIDI notes and SysEx events, and carries out its edits
 * and commands on the clip's current take. Rows are tied to their behaviour by name alone:
 * createPropertySet names them, and getProperty and setProperty compare against the same strings,
 * so a name has to change everywhere at once. The methods work from a SelectedNotesSnapshot of the
 * first selected item, which stands for the whole group of events. Reading the velocity of several
 * notes also stores a reference average, and later velocity writes are measured from it.
 */
#include "SelectedMidiEventsSelectableClass.h"
#include "ClipSelectableClass.h"
#include "NumberPropertyComp.h"
#include "SelectedNoteTools.h"
#include "../PredefinedGraphics.h"
#include "../edit/trackitems/MidiStrip.h"
#include "../midi/MidiToolStatus.h"
#include "../../misc/UserSettings.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/midi/fervaline_MidiSysexEvent.h>
#include <fervaline_engine/midi/fervaline_SelectedMidiEvents.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <algorithm>
#include <cmath>

using namespace fervaline_engine;

namespace
{
    ApplicationServices& services()     { return ApplicationServices::get(); }

    /** To the nearest integer, ties to even (the default floating-point rounding). */
    int roundTiesToEven (double v)      { return (int) std::nearbyint (v); }

    void refreshTool (const SelectedNotesSnapshot& s)
    {
        // With only SysEx events selected there is no first note, and the tool keeps its state.
        if (auto* first = s.notes.getFirst())
            MidiToolStatus::getInstance().setFromNote (first);
    }

    float averageVelocity (const juce::Array<MidiNote*>& notes)
    {
        double total = 0.0;

        for (auto* n : notes)
            total += n->getVelocity();

        // The empty case is tested before dividing by the count.
        return notes.isEmpty() ? 0.0f : (float) (total / notes.size());
    }

    /** A number row's value, or none for text that is not one number (NaN and inf included). */
    std::optional<double> readFiniteNumber (const juce::var& v)
    {
        auto n = ClipSelectableClass::readNumber (v);
        // A NaN would pass through the range limits used by the callers and has no meaningful
        // conversion to int, so it is stopped here.
        return n.has_value() && std::isfinite (*n) ? n : std::nullopt;
    }
}

//==============================================================================
void SelectedMidiEventsSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    auto& c = registrations.add<SelectedMidiEventsSelectableClass, SelectedMidiEvents>();
    // The reference notes start out empty, so the first read of several notes stores a fresh
    // average whatever the change count is.
    c.referenceVelocity = 0.0f;
    c.referenceChangeCount = 0;
}

juce::Range<double> SelectedMidiEventsSelectableClass::getSelectedEventsTimeRange (const SelectedNotesSnapshot& s)
{
    if (! s.isValid() || (s.notes.isEmpty() && s.sysexes.isEmpty()))
        return {};

    // The extremes make the first event set both bounds; the test above ensures that there is at
    // least one.
    double start = 1.0e10, end = 0.0;

    for (auto* n : s.notes)
    {
        const auto r = n->getEditTimeRange (*s.clip);
        start = juce::jmin (start, r.getStart());
        end = juce::jmax (end, r.getEnd());
    }

    for (auto* e : s.sysexes)
    {
        // A SysEx event has a time but no length, so it counts as a point: a note from 2.0 to 2.5
        // with an event at 3.0 gives 2.0 to 3.0.
        const auto t = e->getPlaybackTime (*s.clip);
        start = juce::jmin (start, t);
        end = juce::jmax (end, t);
    }

    return { start, juce::jmax (start, end) };
}

//==============================================================================
PropertyCompSet SelectedMidiEventsSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    const auto s = SelectedNotesSnapshot::take (selection.getFirst());

    // The set is returned without rows when there are no usable events behind the selection.
    if (! s.isValid())
        return set;

    auto* edit = &s.clip->edit;
    const auto format = edit->getTimecodeFormat();

    if (! s.notes.isEmpty())
    {
        // Length is offered for exactly one note with no SysEx events, the same condition under
        // which setProperty accepts it.
        const bool oneNote = s.notes.size() == 1 && s.sysexes.isEmpty();
        // The row for End Time, below Length when that is present: one note puts Length on 4, End
        // Time on 5 and the automation buttons on 6 and 7; otherwise they take 4, 5 and 6.
        const int r = oneNote ? 5 : 4;

        set.addComponent (new NumberPropertyComp ("Pitch", TRANS ("The note's MIDI pitch number"), selection,
                                                  false, false, 3.0f, false, nullptr, true, nullptr, 0, edit,
                                                  0.0, 127.0, 1.0, 1.0),
                          0, 0, 16, 1);
        set.addButtonProperty ("Mute", TRANS ("Mute the notes"), 15, 1, 1, 1,
                               new juce::Path (PredefinedGraphics::getInstance().speakerShape), 0.5f);
        set.addComponent (new NumberPropertyComp ("Velocity", TRANS ("The note's velocity"), selection,
                                                  true, false, 3.0f, true, nullptr, false, nullptr, 0, edit,
                                                  0.0, 127.0, 1.0, 1.0),
                          0, 1, 15, 1);
        set.addDurationProperty (edit, "Start Time", TRANS ("Time of the first selected note"), 0, 3, 10, 3.0f, false, format);

        if (oneNote)
            set.addDurationProperty (edit, "Length", TRANS ("Length of the note"), 0, 4, 10, 3.0f, true, format);

        set.addDurationProperty (edit, "End Time", TRANS ("Time of the end of the last selected note"), 0, r, 10, 3.0f, false, format);
        set.addButtonPropertyWithTarget ("Show Note Automation", TRANS ("Enables displaying of note automation"),
                                         1, 0, r + 1, 10, 1, nullptr, 0.4f, nullptr);
        set.addButtonPropertyWithTarget ("Keep on Selected Note", TRANS ("Locks note automation to the selected note"),
                                         1, 0, r + 2, 10, 1, nullptr, 0.4f, nullptr);

        // In setProperty, the names ending in <p> are answered with a menu, while Legato and
        // Delete act at once.
        set.addButton ("Transpose<p>", TRANS ("Change the pitch of the selected notes") + "$pitchchangeselectednotes", 3, 18, 0, 6, 1);
        set.addButton ("Quantise<p>", TRANS ("Quantise the times of the selected notes") + "$quantiseselectednotes", 3, 18, 1, 6, 1);
        set.addButton ("Apply Groove<p>", TRANS ("Apply a groove template to the selected notes"), 3, 18, 2, 6, 1);
        set.addButton ("Equalise<p>", TRANS ("Sets all the selected notes to the same length"), 3, 18, 3, 6, 1);
        set.addButton ("Mirror<p>", TRANS ("Mirrors the selected notes vertically or horizontally"), 3, 18, 4, 6, 1);
        set.addButton ("Legato", TRANS ("Lengthens or shortens each note so that it is just long enough to reach the next"), 3, 18, 5, 6, 1);
        set.addButton ("Render Notes<p>", TRANS ("Renders the selected MIDI notes to an audio clip"), 1, 18, 7, 6, 1);
        set.addButton ("Select Notes<p>", TRANS ("Select sets of notes based on the current selection"), 3, 26, 0, 6, 1);
    }
    else
    {
        // Reached with no notes selected, so the panel describes SysEx events alone.
        set.addStringProperty ("SysEx Data", TRANS ("The SysEx event's data"), 0, 0, 32, 1, false, false, 4.0f);
        set.addDurationProperty (edit, "Start Time", TRANS ("SysEx event time"), 0, 1, 10, 4.0f, false, format);
    }

    set.addButton ("Delete", TRANS ("Delete these events"), 2, 26, 7, 6, 1);
    return set;
}

//==============================================================================
void SelectedMidiEventsSelectableClass::refreshVelocityReference (const SelectedNotesSnapshot& s)
{
    // A selection held by no manager is given the count -1.
    auto* manager = SelectionManager::findManagerHolding (s.events);
    const auto count = manager != nullptr ? manager->getChangeCount() : -1;

    // Compares the note pointers in order, so the same notes in another order count as a change.
    const bool sameNotes = referenceNotes.size() == s.notes.size()
                            && std::equal (s.notes.begin(), s.notes.end(), referenceNotes.begin());

    // The average is kept while the selection stays the same. Taking it again on each read would
    // move the reference along with the velocities being dragged, and the offset in setVelocity
    // would lose its starting point.
    if (count != referenceChangeCount || ! sameNotes)
    {
        referenceChangeCount = count;
        referenceVelocity = averageVelocity (s.notes);
        referenceNotes.clearQuick();
        referenceNotes.addArray (s.notes);
    }
}

juce::var SelectedMidiEventsSelectableClass::getProperty (const GetPropertyRequest& r)
{
    // Taken anew for each request, so the pointers are as fresh as the read itself.
    const auto s = SelectedNotesSnapshot::take (r.selection.getFirst());

    if (! s.isValid())
        return {};

    const auto& id = r.id;
    auto* first = s.notes.getFirst();

    if (id == PropertyId ("Start Time"))    return getSelectedEventsTimeRange (s).getStart();
    if (id == PropertyId ("End Time"))      return getSelectedEventsTimeRange (s).getEnd();

    if (id == PropertyId ("Length"))
        return first != nullptr ? juce::var (first->getLengthInSeconds (*s.clip)) : juce::var();

    if (id == PropertyId ("Pitch"))
    {
        if (first == nullptr)
            return {};

        const auto p = first->getNoteNumber();
        const auto name = juce::MidiMessage::getMidiNoteName (p, true, true, GlobalFunctions::getMiddleCOctave());
        // The row gets a readable text together with the number it edits: with middle C in octave
        // 4, note 60 reads "C4 (60)".
        return makeQuotedTextAndValueVar (name + " (" + juce::String (p) + ")", (float) p);
    }

    if (id == PropertyId ("Velocity"))
    {
        if (s.notes.size() > 1)
        {
            // This read has a side effect that setVelocity needs: without a stored reference, a
            // write to several notes would set them all to one value.
            refreshVelocityReference (s);
            return (double) averageVelocity (s.notes);
        }

        return first != nullptr ? first->getVelocity() : 0;
    }

    if (id == PropertyId ("Mute"))
    {
        int unmuted = 0;

        for (auto* n : s.notes)
            unmuted += n->isMute() ? 0 : 1;

        // True means that more than half of the notes sound, the opposite of what the row's name
        // suggests; setProperty inverts the value to match. The halving rounds down, so 2 unmuted
        // of 3 give true, while 2 of 4 give false.
        return unmuted > s.notes.size() / 2;
    }

    // The value of this button is its label. SysEx events are not counted, so a selection of them
    // alone gets the singular.
    if (id == PropertyId ("Delete"))
        return s.notes.size() < 2 ? TRANS ("Delete MIDI Note") : TRANS ("Delete MIDI Notes");

    if (id == PropertyId ("SysEx Data"))
    {
        // Shows the first event's bytes only, however many are selected.
        if (auto* e = s.sysexes.getFirst())
            return juce::String::toHexString (e->getMessage().getRawData(), e->getMessage().getRawDataSize());

        return {};
    }

    if (id == PropertyId ("Show Note Automation"))
        return s.clip->isShowingNoteAutomation();

    // The stored flag means hiding automatically, the reverse of this row, hence the negation.
    if (id == PropertyId ("Keep on Selected Note"))
        return ! UserSettings::getInstance()->getFlagByte (autoHideNoteAutomationFlag);

    return {};
}

//==============================================================================
void SelectedMidiEventsSelectableClass::setVelocity (const SelectedNotesSnapshot& s, const juce::var& value)
{
    // The text marks the end of a drag and is not a number, so it has to be recognised before
    // parsing. Setting the count to 0 makes the next read renew the average when the manager's
    // count differs from 0.
    if (value.toString().contains ("release"))
    {
        referenceChangeCount = 0;
        return;
    }

    const auto v = readFiniteNumber (value);

    if (! v.has_value() || s.notes.isEmpty())
        return;

    // The offset counts from the average before the drag, so the previous step's writes have to be
    // taken back first, or each step would add to the last.
    ClipSelectableClass::undoOpenTransaction (s.clip->edit);
    auto* um = &s.clip->edit.getUndoManager();

    // Relative, so that a drag keeps the spread of the velocities; the write clamps. One write
    // for all the notes: a drag step over thousands of them stays within a frame.
    const bool relative = s.notes.size() > 1 && referenceVelocity > 1.0f;
    // With velocities 60 and 80 the reference is 70; a value of 75 gives an offset of 5, so the
    // notes become 65 and 85. When the reference is 1 or less, as before any read, the notes all
    // take the value itself.
    const auto offset = *v - referenceVelocity;
    // Limited before rounding, so the conversion to int stays within 0 to 127.
    const auto absolute = roundTiesToEven (juce::jlimit (0.0, 127.0, *v));

    s.clip->getCurrentTakeList().setNoteValues (MidiList::NoteValue::velocity, s.notes, [&] (const MidiNote& n)
    {
        return relative ? roundTiesToEven (n.getVelocity() + offset) : absolute;
    }, um);

    // After a relative change the notes may differ, so the tool follows only when they were all
    // given one value.
    if (! relative)
        refreshTool (s);
}

void SelectedMidiEventsSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto s = SelectedNotesSnapshot::take (r.selection.getFirst());

    if (! s.isValid())
        return;

    const auto& id = r.id;
    auto& edit = s.clip->edit;
    auto* clip = s.clip;
    const bool anyEvents = ! s.notes.isEmpty() || ! s.sysexes.isEmpty();
    // Parsed once for the numeric rows; the buttons and the SysEx text ignore it.
    const auto number = readFiniteNumber (r.value);

    if (id == PropertyId ("Start Time") || id == PropertyId ("End Time") || id == PropertyId ("Length"))
    {
        if (! number.has_value() || ! anyEvents)
            return;

        const auto range = getSelectedEventsTimeRange (s);
        ClipSelectableClass::undoOpenTransaction (edit);

        if (id == PropertyId ("Start Time"))
        {
            // moveEvents takes changes, not positions: the start, the length and the pitch. A
            // first event at 4.0 seconds with 2.5 entered moves everything by -1.5. The target is
            // kept at 0 or later.
            s.events->moveEvents (juce::jmax (0.0, *number) - range.getStart(), 0.0, 0);
        }
        else if (id == PropertyId ("End Time"))
        {
            // Changes the lengths and leaves the starts alone: a range ending at 6 with 7 entered
            // lengthens by 1.
            s.events->moveEvents (0.0, *number - range.getEnd(), 0);
        }
        else
        {
            // One length applied as a difference makes sense for a single note only.
            if (s.notes.size() != 1 || ! s.sysexes.isEmpty())
                return;

            // Read after the undo above, so the difference counts from the length that the note
            // has at this point.
            s.events->moveEvents (0.0, *number - s.notes.getFirst()->getLengthInSeconds (*clip), 0);
        }

        // Announced after the move, so whoever reacts reads the new times.
        s.events->markChanged();
        refreshTool (s);
        return;
    }

    if (id == PropertyId ("Pitch"))
    {
        if (! number.has_value() || s.notes.isEmpty())
            return;

        ClipSelectableClass::undoOpenTransaction (edit);
        const auto pitch = roundTiesToEven (juce::jlimit (0.0, 127.0, *number));
        // The value is the first note's new pitch, and the others move by the same interval: 60
        // and 64 with 62 entered become 62 and 66.
        s.events->moveEvents (0.0, 0.0, pitch - s.notes.getFirst()->getNoteNumber());
        return;
    }

    if (id == PropertyId ("Velocity"))
    {
        // Passes the raw value rather than the parsed number, because setVelocity must also see
        // the text that ends a drag.
        setVelocity (s, r.value);
        return;
    }

    if (id == PropertyId ("Mute"))
    {
        // The row's value means sounding, as in getProperty, so true writes 0 and false writes 1
        // to each note.
        s.clip->getCurrentTakeList().setNoteValues (MidiList::NoteValue::mute, s.notes,
                                                    [mute = ! (bool) r.value] (const MidiNote&) { return mute ? 1 : 0; },
                                                    &edit.getUndoManager());

        return;
    }

    if (id == PropertyId ("Show Note Automation"))
    {
        clip->setShowingNoteAutomation ((bool) r.value);
        clip->markChanged();
        return;
    }

    if (id == PropertyId ("Keep on Selected Note"))
    {
        // Flips the stored flag instead of writing the row's value, so each request changes the
        // state once.
        UserSettings::getInstance()->toggleFlagByte (autoHideNoteAutomationFlag);
        clip->markChanged();
        return;
    }

    if (id == PropertyId ("SysEx Data"))
    {
        SelectedNoteTools::setSysexDataFromHexText (s, r.value.toString());
        return;
    }

    if (id == PropertyId ("Delete"))
    {
        // Passes on the selection, since deleteSelected takes its own snapshot.
        deleteSelected (r.selection, false);
        return;
    }

    if (id == PropertyId ("Legato"))
    {
        SelectedNoteTools::makeNotesLegato (s);
        return;
    }

    using Tools = SelectedNoteTools;

    // Each menu runs a modal loop: the notes are looked up again once it has closed.
    auto runMenu = [&s] (const juce::PopupMenu& menu, void (*apply) (int, const SelectedNotesSnapshot&))
    {
        // A choice of 0 means that the menu was dismissed. The old snapshot's notes and clip must
        // not be used after this point.
        if (const auto choice = services().showMenu (menu); choice != 0)
            apply (choice, s.retake());
    };

    if (id == PropertyId ("Transpose<p>"))
    {
        if (! s.notes.isEmpty())
            runMenu (Tools::createTransposeMenu(), Tools::applyTransposeChoice);
    }
    else if (id == PropertyId ("Quantise<p>") || id == PropertyId ("Apply Groove<p>"))
    {
        // Tells the user why nothing happens, where Transpose just does nothing without notes.
        if (s.notes.isEmpty())
            services().showBubbleMessage (Tools::getNoNotesMessage());
        else if (id == PropertyId ("Quantise<p>"))
            runMenu (Tools::createQuantiseMenu(), Tools::applyQuantiseChoice);
        else
            runMenu (Tools::createGrooveMenu(), Tools::applyGrooveChoice);
    }
    else if (id == PropertyId ("Equalise<p>"))
    {
        // Equalise and Mirror need at least two notes; the check comes before the menu, so no
        // choice is offered that could not be applied.
        if (Tools::checkAtLeastTwoNotes (s))
            runMenu (Tools::createEqualiseMenu(), Tools::applyEqualiseChoice);
    }
    else if (id == PropertyId ("Mirror<p>"))
    {
        if (Tools::checkAtLeastTwoNotes (s))
            runMenu (Tools::createMirrorMenu(), Tools::applyMirrorChoice);
    }
    else if (id == PropertyId ("Select Notes<p>"))
    {
        runMenu (Tools::createSelectMenu(), Tools::applySelectChoice);
    }
    else if (id == PropertyId ("Render Notes<p>"))
    {
        // Rendering also needs the view state, which the function type in runMenu has no room for,
        // so its menu is handled separately and skipped when no view is given.
        if (auto* view = r.context.viewState)
            if (const auto choice = services().showMenu (Tools::createRenderMenu()); choice != 0)
                Tools::applyRenderChoice (choice, s.retake(), *view);
    }
}

//==============================================================================
void SelectedMidiEventsSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    const auto s = SelectedNotesSnapshot::take (params.items.getFirst());

    if (! s.isValid())
        return;

    // One element holds all the selected notes as children. SysEx events are not copied, so a
    // selection of them alone yields an element without children.
    auto* entry = params.list.add (new juce::XmlElement ("MIDINOTES"));
    entry->setAttribute ("name", "MIDI notes");

    for (auto* n : s.notes)
        if (auto xml = n->state.createXml())
            entry->addChildElement (xml.release());
}

void SelectedMidiEventsSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    const auto s = SelectedNotesSnapshot::take (items.getFirst());

    if (! s.isValid())
        return;

    // Started before the first removal, so that the removals follow it.
    s.clip->edit.startUndoTransactionTimer();
    auto& list = s.clip->getCurrentTakeList();
    auto* um = &s.clip->edit.getUndoManager();

    // Last to first; the snapshot holds only events of this list.
    for (int i = s.notes.size(); --i >= 0;)
        list.removeNote (*s.notes.getUnchecked (i), um);

    // The snapshot's pointers must not be read once their events are removed; each is used here
    // for its own removal and then left alone.
    for (int i = s.sysexes.size(); --i >= 0;)
        list.removeSysexEvent (*s.sysexes.getUnchecked (i), um);
}

bool SelectedMidiEventsSelectableClass::pasteClipboard (const SelectableList& items, EditViewState*)
{
    // The snapshot serves only as a test that the selection is usable; the strip does the actual
    // paste.
    if (! SelectedNotesSnapshot::take (items.getFirst()).isValid())
        return false;

    if (auto* strip = findMidiStripForClip (nullptr))
        return strip->pasteFromClipboard();

    return false;
}

void SelectedMidiEventsSelectableClass::selectOtherObjects (const SelectOtherObjectsParams& params)
{
    // Neighbours are sought from one item, so a selection of several is left as it is.
    if (params.items.size() != 1)
        return;

    const auto s = SelectedNotesSnapshot::take (params.items.getFirst());
    auto* n = s.notes.getFirst();

    // SysEx events alone give no note to search from.
    if (n == nullptr)
        return;

    const auto& all = s.clip->getCurrentTakeList().getNotes();
    const auto relationship = params.relationship;

    if (relationship == 6)
    {
        // Works on a copy: the notes selected now stay, and the related ones found are added to
        // them before the selection is replaced.
        auto notes = s.notes;
        notes.addArray (SelectedNoteTools::findRelatedNotes (5, s.notes, all));
        SelectedNoteTools::replaceSelectedNotes (s, notes);
        return;
    }

    MidiNote* found = nullptr;
    const auto start = n->getStartBeat(), end = n->getEndBeat();
    const auto pitch = n->getNoteNumber();

    if (relationship == 0 || relationship == 1)
    {
        // 0 looks for the nearest higher pitch and 1 for the nearest lower, among notes that share
        // time with this one.
        const bool up = relationship == 0;

        for (auto* x : all)
        {
            // The two ends are treated differently: for a note over beats 4 to 5, one over 3 to 4
            // counts as overlapping, while one over 5 to 6 does not.
            const bool overlaps = x->getStartBeat() < end && start <= x->getEndBeat();
            const bool beyond = up ? x->getNoteNumber() > pitch : x->getNoteNumber() < pitch;

            if (x == n || ! overlaps || ! beyond)
                continue;

            // Keeps the closest pitch; between equal pitches the earlier one in the list stays.
            if (found == nullptr || (up ? x->getNoteNumber() < found->getNoteNumber()
                                        : x->getNoteNumber() > found->getNoteNumber()))
                found = x;
        }
    }
    else if (relationship == 2 || relationship == 3)
    {
        // 2 looks for the previous note of the same pitch and 3 for the next.
        const bool left = relationship == 2;
        // Starting values beyond any ordinary beat, so the first candidate on the right side is
        // taken.
        auto best = left ? -100000.0 : 10000000.0;

        for (auto* x : all)
        {
            if (x == n || x->getNoteNumber() != pitch || x == found)
                continue;

            const auto b = x->getStartBeat();

            // The comparisons are strict, so a note starting on the same beat is neither before
            // nor after. From beat 8, with others on 2, 6 and 12, left finds 6 and right finds 12.
            if (left ? (b < start && b > best) : (b > start && b < best))
            {
                best = b;
                found = x;
            }
        }
    }

    // With no neighbour, or another relationship number, nothing was found and the selection stays
    // unchanged.
    if (found != nullptr)
        s.events->addSelectedEvent (found, false);
}
