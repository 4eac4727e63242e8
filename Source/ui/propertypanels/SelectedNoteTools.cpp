/*
 * Turns choices from the note tool menus, and typed sysex text, into changes to a MIDI clip. A
 * snapshot first narrows the selection to events still in the clip's current take; a create
 * function builds a menu, and the matching apply function decodes the chosen id, so the ids of
 * each pair must stay in step. The note edits work out any shared totals or limits before they
 * write, pass the clip's undo manager along and finish by marking the selection changed. Selecting
 * related notes changes the selection instead of the clip. Snapshots hold raw pointers, so take
 * one again after anything that runs a modal loop.
 */
#include "SelectedNoteTools.h"
#include "../edit/GeneralExporter.h"
#include "../edit/GrooveTemplateEditor.h"
#include "../edit/RenderRequest.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/midi/fervaline_MidiSysexEvent.h>
#include <fervaline_engine/midi/fervaline_SelectedMidiEvents.h>
#include <fervaline_engine/midi/fervaline_SelectionManagerMidiHost.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplate.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>
#include <fervaline_engine/model/tempo/fervaline_QuantisationType.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <algorithm>
#include <bitset>
#include <unordered_set>
#include <vector>

using namespace fervaline_engine;

namespace
{
    // In beats. It is the tolerance for matching starts and lengths, and the comparison is strict:
    // the difference must be smaller than this.
    constexpr double oneTick = 1.0 / 960.0;

    // Dereferences the clip, so check isValid() on the snapshot before calling this.
    juce::UndoManager* undoManagerOf (const SelectedNotesSnapshot& s)   { return &s.clip->edit.getUndoManager(); }

    /** Whether a sorted list holds a value less than the tolerance away from v. */
    bool holdsValueNear (const std::vector<double>& sorted, double v, double tolerance)
    {
        // The binary search needs ascending order. It finds the first value not below v -
        // tolerance, so the loop looks at just the few values inside the window rather than the
        // whole list.
        auto it = std::lower_bound (sorted.begin(), sorted.end(), v - tolerance);

        while (it != sorted.end() && *it < v + tolerance)
        {
            // The search can land on a value exactly one tolerance below v. That one does not
            // count as near, so the loop steps past it and tries the next.
            if (std::abs (*it - v) < tolerance)
                return true;

            ++it;
        }

        return false;
    }

    /** Selects into whichever manager holds the selection; with none, the selection alone changes. */
    struct HoldingManager  : public MidiSelectionHost::Manager
    {
        explicit HoldingManager (SelectedMidiEvents& e) : manager (SelectionManager::findManagerHolding (&e)) {}

        void selectOnly (SelectedMidiEvents& e) override
        {
            if (manager != nullptr)
                manager->selectOnly (&e);
        }

        SelectionManager* manager;
    };
}

//==============================================================================
SelectedNotesSnapshot SelectedNotesSnapshot::take (Selectable* object)
{
    SelectedNotesSnapshot s;

    // Must come before the cast: dynamic_cast reads the object, which is undefined behaviour if it
    // has already been deleted.
    if (! Selectable::isSelectableValid (object))
        return s;

    auto* events = dynamic_cast<SelectedMidiEvents*> (object);
    auto* clip = events != nullptr ? dynamic_cast<MidiClip*> (&events->getClip()) : nullptr;

    if (clip == nullptr || ! Selectable::isSelectableValid (clip))
        return s;

    s.events = events;
    s.clip = clip;
    // The raw pointers above serve for immediate use; this reference is what retake() starts from,
    // since it can tell whether the selection still exists.
    s.safeEvents = object;

    // A note deleted leaves the selection by itself; one of another take is no longer shown.
    auto& list = clip->getCurrentTakeList();
    // Keyed by plain address so that one set serves both notes and sysex events. Selected pointers
    // are looked up without being dereferenced, and hashing avoids searching the whole take for
    // each selected event.
    std::unordered_set<const void*> inList;
    inList.reserve ((size_t) (list.getNumNotes() + list.getNumSysexEvents()));

    for (auto* n : list.getNotes())         inList.insert (n);
    for (auto* e : list.getSysexEvents())   inList.insert (e);

    for (auto* n : events->getSelectedNotes())
        if (inList.count (n) != 0)
            s.notes.add (n);

    for (auto* e : events->getSelectedSysexes())
        if (inList.count (e) != 0)
            s.sysexes.add (e);

    return s;
}

SelectedNotesSnapshot SelectedNotesSnapshot::retake() const
{
    // Goes through the safe reference and not through events, which may dangle by now. The whole
    // filter runs again, so notes that left the take in the meantime drop out.
    return take (safeEvents.get());
}

//==============================================================================
juce::String SelectedNoteTools::getNoNotesMessage()     { return TRANS ("No notes were selected"); }
juce::String SelectedNoteTools::getTwoNotesMessage()    { return TRANS ("At least two MIDI notes must be selected for this function to work"); }

juce::String SelectedNoteTools::getBadSysexMessage()
{
    return TRANS ("SysEx data must start with F0 and end with F7, with only bytes below 80 between them");
}

//==============================================================================
juce::PopupMenu SelectedNoteTools::createTransposeMenu()
{
    juce::PopupMenu m;
    m.addItem (12, TRANS ("+1 octave"));
    m.addSeparator();

    for (int n : { 7, 5, 2, 1 })
        m.addItem (n, "+" + juce::String (n) + " " + (n == 1 ? TRANS ("semitone") : TRANS ("semitones")));

    m.addSeparator();

    for (int n : { 1, 2, 5, 7 })
        m.addItem (-n, "-" + juce::String (n) + " " + (n == 1 ? TRANS ("semitone") : TRANS ("semitones")));

    m.addSeparator();
    m.addItem (-12, TRANS ("-1 octave"));
    return m;
}

void SelectedNoteTools::applyTransposeChoice (int itemID, const SelectedNotesSnapshot& s)
{
    // The id is used directly as a number of semitones, so it is checked against the menu's own
    // values first. Octaves are tested apart because the list holds the smaller steps: -7 passes
    // through its absolute value, while 0 and 3 are refused.
    const bool offered = itemID == 12 || itemID == -12 || juce::Array<int> { 1, 2, 5, 7 }.contains (std::abs (itemID));

    if (! offered || ! s.isValid() || s.notes.isEmpty())
        return;

    s.events->moveEvents (0.0, 0.0, itemID);
    s.events->markChanged();
}

//==============================================================================
juce::PopupMenu SelectedNoteTools::createQuantiseMenu()
{
    const auto names = QuantisationType::getAvailableQuantiseTypes (true);
    // The hundreds digit of an item id names the kind and the rest is the grid's index, so 305
    // means starts with ends kept, grid 5. More than 100 grids would make the sub-menus' ids
    // overlap.
    const std::pair<int, const char*> kinds[] = { { 100, "Quantise note start times" },
                                                  { 200, "Quantise note lengths" },
                                                  { 300, "Quantise note starts, leaving ends intact" },
                                                  { 400, "Quantise note ends, leaving starts intact" } };
    juce::PopupMenu m;

    for (auto& [base, text] : kinds)
    {
        juce::PopupMenu sub;

        // Counts down so that index 0, "(none)", ends up at the bottom of the sub-menu.
        for (int i = names.size(); --i >= 0;)
            sub.addItem (base + i, TRANS ("To nearest") + " " + names[i]);

        m.addSubMenu (TRANS (text), sub, true);
    }

    return m;
}

SelectedNoteTools::NoteTimes SelectedNoteTools::quantiseNoteTimes (int itemID, double grid, double m, NoteTimes note)
{
    // Adding m puts the start on the timeline the grid is counted from; the return line takes it
    // off again. With m = 0.5, grid 1 and start 0.75, t is 1.25, rounds to 1 and gives a new start
    // of 0.5.
    auto t = note.start + m;
    auto u = note.length;
    // Halfway values go up: with grid 1, 1.5 becomes 2. Divides by grid, so the caller must rule
    // out 0 beforehand.
    auto roundToNearest = [grid] (double b) { return std::floor (b / grid + 0.5) * grid; };

    switch (itemID / 100)
    {
        case 1:
            t = roundToNearest (t);
            break;

        case 2:
            u = roundToNearest (u);
            // A short note would otherwise vanish: with grid 0.25, length 0.1 rounds to 0 and is
            // raised to 0.25.
            u = u == 0.0 ? grid : u;
            break;

        case 3:
        {
            // The length gives up what the start gains. With m = 0 and grid 1, start 0.75 and
            // length 1 become start 1 and length 0.75, so the end stays at 1.75.
            const auto rounded = roundToNearest (t);
            u -= rounded - t;
            t = rounded;
            break;
        }

        case 4:
            // Moves the end up to the next grid line, and the length follows from it. With grid 1,
            // an end at 2.25 goes to 3, while one at 2 stays, because the added fraction is just
            // under 1.
            u = std::floor ((t + u) / grid + 0.9999999999) * grid - t;
            break;

        default:
            break;
    }

    // Rounding down can put the start before the content start: m = 0.25 with start 0 gives -0.25,
    // held at 0. A length goes negative when the start is rounded past the note's end, as with
    // start 0.6 and length 0.2 on grid 1; it becomes 0.
    return { juce::jmax (t - m, 0.0), juce::jmax (u, 0.0) };
}

void SelectedNoteTools::applyQuantiseChoice (int itemID, const SelectedNotesSnapshot& s)
{
    const auto numTypes = QuantisationType::getAvailableQuantiseTypes (false).size();

    // Guards the index into the type names below, and keeps the hundreds digit within the four
    // kinds that quantiseNoteTimes() handles.
    if (itemID < 100 || itemID >= 500 || itemID % 100 >= numTypes || ! s.isValid())
        return;

    // A fresh type, so proportion 1: the notes snap fully to the grid. "(none)" has no grid.
    QuantisationType type;
    // Looks the name up by position in the list fetched with false, whereas the menu showed the
    // list fetched with true. Both must therefore keep the same order and size.
    type.setType (QuantisationType::getAvailableQuantiseTypes (false)[itemID % 100]);
    const auto grid = type.getFraction();

    if (grid <= 0.0 || s.notes.isEmpty())
        return;

    s.clip->edit.startUndoTransactionTimer();
    const auto m = s.clip->getContentStartBeat();
    auto* um = undoManagerOf (s);

    for (int i = s.notes.size(); --i >= 0;)
    {
        auto* n = s.notes.getUnchecked (i);
        const auto times = quantiseNoteTimes (itemID, grid, m, { n->getStartBeat(), n->getLengthBeats() });
        n->setStartAndLength (times.start, times.length, um);
    }

    s.events->markChanged();
}

//==============================================================================
juce::PopupMenu SelectedNoteTools::createGrooveMenu()
{
    juce::PopupMenu m;
    const auto names = GrooveTemplateManager::getInstance()->getTemplateNames();

    for (int i = 0; i < names.size(); ++i)
        m.addItem (i + 1, names[i]);

    // Sorting comes before the separator and the edit item are added, so those two stay at the
    // bottom. Each template keeps the id made from its index in the manager, wherever sorting puts
    // it.
    sortPopupMenuItems (m);
    m.addSeparator();
    m.addItem (editGroovesId, TRANS ("Edit groove templates") + "...");
    return m;
}

void SelectedNoteTools::applyGrooveChoice (int itemID, const SelectedNotesSnapshot& s)
{
    // Handled before the snapshot is looked at, so the editor opens even when nothing valid is
    // selected.
    if (itemID == editGroovesId)
    {
        showGrooveTemplateEditor();
        return;
    }

    const auto* groove = GrooveTemplateManager::getInstance()->getTemplate (itemID - 1);

    if (groove == nullptr || ! s.isValid())
        return;

    auto& clip = *s.clip;
    auto& tempo = clip.edit.getTempoSequence();
    auto* um = undoManagerOf (s);
    clip.edit.startUndoTransactionTimer();

    for (int i = s.notes.size(); --i >= 0;)
    {
        auto* n = s.notes.getUnchecked (i);
        // The groove works on Edit time, so each note goes from clip beats to Edit time, through
        // the groove and back to beats. Start and end are mapped separately, which means that a
        // note's length can change too.
        const auto range = n->getEditTimeRange (clip);
        const auto start = clip.timeToBeatPosition (groove->editTimeToGroovyTime (range.getStart(), tempo));
        const auto end = clip.timeToBeatPosition (groove->editTimeToGroovyTime (range.getEnd(), tempo));
        // A start moved before the clip's beat 0 is held there, and an end mapped ahead of its
        // start gives length 0 rather than a negative one.
        n->setStartAndLength (juce::jmax (start, 0.0), juce::jmax (end - start, 0.0), um);
    }

    s.events->markChanged();
}

//==============================================================================
bool SelectedNoteTools::checkAtLeastTwoNotes (const SelectedNotesSnapshot& s)
{
    // The apply functions do not call this themselves and accept a single note, so whoever shows
    // the equalise or mirror menu has to ask first.
    if (s.notes.size() >= 2)
        return true;

    ApplicationServices::get().showBubbleMessage (getTwoNotesMessage());
    return false;
}

juce::PopupMenu SelectedNoteTools::createEqualiseMenu()
{
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Make all lengths equal"));
    m.addItem (2, TRANS ("Make all velocities equal"));
    return m;
}

void SelectedNoteTools::applyEqualiseChoice (int itemID, const SelectedNotesSnapshot& s)
{
    if ((itemID != 1 && itemID != 2) || ! s.isValid() || s.notes.isEmpty())
        return;

    s.clip->edit.startUndoTransactionTimer();
    auto* um = undoManagerOf (s);
    double totalLength = 0.0;
    juce::int64 totalVelocity = 0;

    // Both sums are complete before the first note is written, so the changes cannot feed back
    // into the average. The empty check above also keeps the later divisions from dividing by
    // zero.
    for (auto* n : s.notes)
    {
        totalLength += n->getLengthBeats();
        totalVelocity += n->getVelocity();
    }

    const auto count = s.notes.size();

    for (auto* n : s.notes)
    {
        if (itemID == 1)
            n->setStartAndLength (n->getStartBeat(), totalLength / count, um);
        else
            n->setVelocity ((int) juce::jlimit ((juce::int64) 0, (juce::int64) 127, totalVelocity / count), um);
    }

    s.events->markChanged();
}

juce::PopupMenu SelectedNoteTools::createMirrorMenu()
{
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Mirror selected notes vertically"));
    m.addItem (2, TRANS ("Mirror selected notes horizontally"));
    return m;
}

void SelectedNoteTools::applyMirrorChoice (int itemID, const SelectedNotesSnapshot& s)
{
    if ((itemID != 1 && itemID != 2) || ! s.isValid() || s.notes.isEmpty())
        return;

    s.clip->edit.startUndoTransactionTimer();
    auto* um = undoManagerOf (s);
    // Start values chosen to give way to the first note: any pitch up to 127 is below 128. The
    // limits must be final before the second loop moves anything.
    int lowest = 128, highest = 0;
    double earliest = 172800.0, latestEnd = 0.0;

    for (auto* n : s.notes)
    {
        lowest = juce::jmin (lowest, n->getNoteNumber());
        highest = juce::jmax (highest, n->getNoteNumber());
        earliest = juce::jmin (earliest, n->getStartBeat());
        latestEnd = juce::jmax (latestEnd, n->getEndBeat());
    }

    for (auto* n : s.notes)
    {
        // Reflection keeps the notes within their own span. Pitches 60, 64 and 67 become 67, 63
        // and 60. Horizontally a note's old end decides its new start: notes at 0 to 1 and 2 to 4
        // become 3 to 4 and 0 to 2.
        if (itemID == 1)
            n->setNoteNumber (highest + lowest - n->getNoteNumber(), um);
        else
            n->setStartAndLength (earliest + latestEnd - n->getEndBeat(), n->getLengthBeats(), um);
    }

    s.events->markChanged();
}

//==============================================================================
juce::PopupMenu SelectedNoteTools::createSelectMenu()
{
    juce::PopupMenu m;
    m.addItem (5, TRANS ("Select all notes in the clip"));
    m.addItem (1, TRANS ("Select all notes with the same pitch"));
    m.addItem (2, TRANS ("Select all notes with the same start time"));
    m.addItem (3, TRANS ("Select all notes with the same length"));
    m.addItem (4, TRANS ("Select all notes with the same velocity"));
    return m;
}

juce::Array<MidiNote*> SelectedNoteTools::findRelatedNotes (int itemID, const juce::Array<MidiNote*>& selected,
                                                           const juce::Array<MidiNote*>& all)
{
    juce::Array<MidiNote*> found;

    if (itemID < 1 || itemID > 5)
        return found;

    // One bit per MIDI value makes the pitch and velocity tests a single lookup. Values are
    // clamped to 0..127 before use, because setting a bit outside the set throws.
    std::bitset<128> pitches, velocities;
    std::vector<double> starts, lengths;
    std::unordered_set<const MidiNote*> alreadySelected (selected.begin(), selected.end());

    for (auto* n : selected)
    {
        pitches.set ((size_t) juce::jlimit (0, 127, n->getNoteNumber()));
        velocities.set ((size_t) juce::jlimit (0, 127, n->getVelocity()));
        starts.push_back (n->getStartBeat());
        lengths.push_back (n->getLengthBeats());
    }

    // holdsValueNear() searches by halves and would miss matches in an unsorted list.
    std::sort (starts.begin(), starts.end());
    std::sort (lengths.begin(), lengths.end());

    for (auto* x : all)
    {
        if (alreadySelected.count (x) != 0)
            continue;

        const bool related = itemID == 5
                          || (itemID == 1 && pitches[(size_t) juce::jlimit (0, 127, x->getNoteNumber())])
                          || (itemID == 2 && holdsValueNear (starts, x->getStartBeat(), oneTick))
                          || (itemID == 3 && holdsValueNear (lengths, x->getLengthBeats(), oneTick))
                          || (itemID == 4 && velocities[(size_t) juce::jlimit (0, 127, x->getVelocity())]);

        if (related)
            found.add (x);
    }

    return found;
}

void SelectedNoteTools::applySelectChoice (int itemID, const SelectedNotesSnapshot& s)
{
    if (! s.isValid() || s.notes.isEmpty())
        return;

    auto added = findRelatedNotes (itemID, s.notes, s.clip->getCurrentTakeList().getNotes());

    // Also the way out for an unknown id, for which findRelatedNotes() returns nothing; the
    // selection is then left untouched.
    if (added.isEmpty())
        return;

    // Added notes go after the ones already selected, whose order is kept.
    auto notes = s.notes;
    notes.addArray (added);
    replaceSelectedNotes (s, notes);
}

void SelectedNoteTools::replaceSelectedNotes (const SelectedNotesSnapshot& s, const juce::Array<MidiNote*>& notes)
{
    if (! s.isValid())
        return;

    HoldingManager manager (*s.events);
    s.events->setSelectedNotes (manager, notes, false);
}

//==============================================================================
void SelectedNoteTools::makeNotesLegato (const SelectedNotesSnapshot& s)
{
    if (! s.isValid())
        return;

    auto& clip = *s.clip;
    auto byStart = [] (MidiNote* a, MidiNote* b) { return a->getStartBeat() < b->getStartBeat(); };

    // Sorts a copy, as the snapshot is const and keeps selection order. The stable sort leaves
    // notes of a chord, with equal starts, in the order they were selected.
    auto selected = s.notes;
    std::stable_sort (selected.begin(), selected.end(), byStart);

    const auto& all = clip.getCurrentTakeList().getNotes();
    // With two or more notes selected, they are joined to each other. A single one is stretched
    // towards its neighbours in the whole take, and with none selected every note of the take is
    // processed.
    const auto& targets = selected.size() > 1 ? selected : all;
    const auto& toProcess = selected.isEmpty() ? all : selected;

    if (targets.isEmpty() || toProcess.isEmpty())
        return;

    clip.edit.startUndoTransactionTimer();
    // A loop length of 0 is taken to mean that the clip does not loop, and the clip's own length
    // in beats is used instead.
    auto contentLength = clip.getLoopLengthBeats();

    if (contentLength == 0.0)
        contentLength = clip.getEndBeat() - clip.getStartBeat();

    // The list re-sorts as lengths change: work on copies.
    const auto targetCopy = targets;
    const auto processCopy = toProcess;

    for (auto* n : processCopy)
        clip.makeLegato (*n, targetCopy, undoManagerOf (s), contentLength);

    s.events->markChanged();
}

//==============================================================================
juce::PopupMenu SelectedNoteTools::createRenderMenu()
{
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Render the selected notes"));
    m.addItem (2, TRANS ("Render the selected notes and replace the clip region"));
    return m;
}

SelectedNoteTools::ExportDialogRunner& SelectedNoteTools::getExportDialogRunner()
{
    // Created on the first call and shared from then on. It is returned by reference, so a runner
    // assigned to it stays in force until another is assigned.
    static ExportDialogRunner runner = [] (EditViewState& view, RenderRequest& request)
    {
        GeneralExporter::showExportDialog (true, view, &request);
    };

    return runner;
}

void SelectedNoteTools::applyRenderChoice (int itemID, const SelectedNotesSnapshot& s, EditViewState& view)
{
    if ((itemID != 1 && itemID != 2) || ! s.isValid())
        return;

    auto options = RenderOptions::createForClipRender ({ s.clip }, true);

    if (itemID == 2)
        options->renderOptions = (int) RenderOptions::replaceClips;

    RenderRequest request (std::move (options));

    {
        // The inner braces end this object's life as soon as the dialog returns, before the
        // results are placed. An exception from the dialog would end it as well.
        MidiClip::ScopedPlaybackSelection onlyTheseEvents (*s.clip, *s.events);
        getExportDialogRunner() (view, request);
    }

    // The dialog is modal, so the clip or selection in s may be gone by now. From here on only the
    // new snapshot is used. Without result items there is nothing to place.
    const auto after = s.retake();

    if (! after.isValid() || request.resultItems.isEmpty())
        return;

    const auto range = request.options->renderRemoveSilence.get() ? after.events->getSelectedTimeRange()
                                                                  : after.clip->getEditTimeRange();

    for (auto* item : request.resultItems)
        request.options->applyRenderToEdit (view, item, range.getStart(), range.getEnd());
}

//==============================================================================
std::optional<juce::MemoryBlock> SelectedNoteTools::parseSysexHexText (const juce::String& text)
{
    juce::String digits;

    // Every hex digit counts, wherever it stands. "F0 7E F7" gives three bytes, but "0xF0 0xF7"
    // leaves 0F00F7, whose first byte is 0F, so it is refused later.
    for (auto c : text)
        if (juce::CharacterFunctions::getHexDigitValue (c) >= 0)
            digits << juce::String::charToString (c);

    // Four digits make at least two bytes, so the first and last byte read below exist and are
    // different ones. An odd count would leave half a byte.
    if (digits.length() < 4 || digits.length() % 2 != 0)
        return std::nullopt;

    juce::MemoryBlock bytes;
    bytes.loadFromHexString (digits);
    auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();

    if (data[0] != 0xf0 || data[size - 1] != 0xf7)
        return std::nullopt;

    // Starts after F0 and stops before F7, as both are above the data range. A message of just F0
    // F7 skips the loop and is accepted.
    for (size_t i = 1; i + 1 < size; ++i)
        if (data[i] >= 0x80)
            return std::nullopt;

    return bytes;
}

bool SelectedNoteTools::setSysexDataFromHexText (const SelectedNotesSnapshot& s, const juce::String& text)
{
    if (! s.isValid() || s.sysexes.isEmpty())
        return false;

    const auto bytes = parseSysexHexText (text);

    if (! bytes.has_value())
    {
        ApplicationServices::get().showBubbleMessage (getBadSysexMessage());
        return false;
    }

    auto* event = s.sysexes.getFirst();
    // The old beat position is passed as the new message's time stamp, so replacing the bytes does
    // not move the event.
    event->setMessage (juce::MidiMessage (bytes->getData(), (int) bytes->getSize(), event->getBeatPosition()),
                       undoManagerOf (s));
    return true;
}
