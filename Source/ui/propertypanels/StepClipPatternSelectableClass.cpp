/*
 * Builds the property panel for the selected pattern sections of a step clip and carries out its
 * edits. The string ids given to the rows in createPropertySet are matched again in getProperty
 * and setProperty, so a renamed id must change in each place. Edits come in two kinds: those to a
 * pattern go through getPattern and reach the other sections playing it too, while those to the
 * running order change a local sequence and hand it back with storePatternOrder. Menu choices pass
 * as item ids from a create method to its apply method. The clip is taken from the first section.
 */
#include "StepClipPatternSelectableClass.h"
#include "ClipSelectableClass.h"
#include "NumberPropertyComp.h"
#include "SelectedObjects.h"
#include "StepLengths.h"
#include "../edit/GrooveTemplateEditor.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <set>

using namespace fervaline_engine;

namespace
{
    int showMenu (const juce::PopupMenu& m)     { return ApplicationServices::get().showMenu (m); }

    // The "123" in the key is a placeholder that a translation can put where its grammar needs it:
    // "123 Bars" with 4 gives "4 Bars".
    juce::String withNumber (const char* text, int number)
    {
        return TRANS (text).replace ("123", juce::String (number));
    }

    /** The sections sorted by pattern number (stable, so equal patterns keep selection order). */
    StepClipPatternSelectableClass::Sections sortedByPattern (StepClipPatternSelectableClass::Sections sections)
    {
        std::stable_sort (sections.begin(), sections.end(),
                          [] (const auto* a, const auto* b) { return a->patternIndex < b->patternIndex; });
        return sections;
    }

    /** The clip's sequence with each of the sections' positions playing the pattern. */
    void setPatternOfSections (StepClip& clip, const StepClipPatternSelectableClass::Sections& sections, int patternIndex)
    {
        // The inner jmax keeps the upper limit at 0 for a clip without patterns, as jlimit needs
        // its limits in order. With three patterns, an index of 7 becomes 2.
        patternIndex = juce::jlimit (0, juce::jmax (0, clip.getPatterns().size() - 1), patternIndex);
        auto sequence = clip.getPatternInstances();

        // Positions are looked up by object, so a section that has left the sequence is passed
        // over. The others are replaced by new objects, and a caller that wants to keep them
        // selected has to find them again by position.
        for (auto* s : sections)
            if (const auto position = sequence.indexOf (s); position >= 0)
                sequence.set (position, new StepClip::PatternInstance (clip, patternIndex));

        clip.storePatternOrder (sequence);
    }
}

//==============================================================================
void StepClipPatternSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<StepClipPatternSelectableClass, StepClip::PatternInstance>();
}

StepClipPatternSelectableClass::Sections StepClipPatternSelectableClass::getSelectedPatternInstances (const SelectableList& selection)
{
    Sections result;

    for (auto* s : getSelectedObjectsOfType<Section> (selection))
        result.add (s);

    return result;
}

//==============================================================================
juce::String StepClipPatternSelectableClass::getPatternLengthMenuText (int bars, int stepsPerBar)
{
    // One bar has a text of its own for the singular; 2 bars of 16 read "2 Bars, 16 Steps Per
    // Bar".
    return (bars == 1 ? TRANS ("1 Bar") : withNumber ("123 Bars", bars))
             + ", " + withNumber ("123 Steps Per Bar", stepsPerBar);
}

// An item id packs the bars into the hundreds and the steps per bar into the rest, so 2 bars of 16
// is 216. Steps must stay below 100 for applyPatternLengthChoice to unpack them.
juce::PopupMenu StepClipPatternSelectableClass::createPatternLengthMenu()
{
    juce::PopupMenu m;

    for (int steps : { 8, 12, 16, 24, 32 })
        m.addItem (100 + steps, getPatternLengthMenuText (1, steps));

    m.addSeparator();

    for (int steps : { 8, 12, 16, 32 })
        m.addItem (200 + steps, getPatternLengthMenuText (2, steps));

    return m;
}

void StepClipPatternSelectableClass::applyPatternLengthChoice (int itemID, StepClip& clip, Section& section)
{
    const auto steps = itemID % 100, bars = itemID / 100;

    // A menu closed without a choice gives 0. The test on the steps also keeps the division below
    // from dividing by zero.
    if (itemID <= 0 || steps <= 0)
        return;

    auto pattern = section.getPattern();
    pattern.setNumNotes (bars * steps);
    // Sizes a step so that the steps of one bar fill it. Id 216 in 4/4 gives 32 notes of 4 / 16 =
    // 0.25, which is 8 beats or two bars. The cast keeps the division from being done in whole
    // numbers.
    pattern.setNoteLength (clip.getTimeSigNumeratorAtStart() / (double) steps);
    section.markChanged();
}

juce::PopupMenu StepClipPatternSelectableClass::createActivePatternMenu (StepClip& clip)
{
    juce::PopupMenu m;

    // Ids are the pattern index plus one, as 0 means that nothing was chosen;
    // applyActivePatternChoice takes the one off again.
    for (int i = 0; i < clip.getPatterns().size(); ++i)
        m.addItem (i + 1, withNumber ("Pattern 123", i + 1));

    return m;
}

void StepClipPatternSelectableClass::applyActivePatternChoice (int itemID, StepClip& clip, const Sections& sections,
                                                               SelectionManager* manager)
{
    if (itemID <= 0)
        return;

    // The positions have to be read before the sequence is rewritten, because the sections passed
    // in are no longer part of it afterwards.
    juce::Array<int> positions;

    for (auto* s : sections)
        positions.add (s->getSectionIndex());

    setPatternOfSections (clip, sections, itemID - 1);

    // The section objects are new now: the same positions stay selected.
    if (manager != nullptr)
        for (auto position : positions)
            if (auto* s = clip.getPatternInstances()[position].get())
                manager->select (s, true);
}

juce::PopupMenu StepClipPatternSelectableClass::createGrooveMenu()
{
    juce::PopupMenu m;
    auto& grooves = *GrooveTemplateManager::getInstance();

    // The id carries the template's index, not its row, so sorting the names afterwards leaves
    // each choice pointing at the right template. The edit item is added after the sort to stay at
    // the bottom.
    for (int i = 0; i < grooves.getNumTemplates(); ++i)
        m.addItem (i + 1, grooves.getTemplateName (i));

    sortPopupMenuItems (m);
    m.addSeparator();
    m.addItem (editGroovesId, TRANS ("Edit groove templates") + "...");
    return m;
}

void StepClipPatternSelectableClass::applyGrooveChoice (int itemID, const Sections& sections)
{
    // Tested first, so that the edit item's id is never turned into a template index.
    if (itemID == editGroovesId)
    {
        showGrooveTemplateEditor();
        return;
    }

    if (itemID <= 0)
        return;

    const auto name = GrooveTemplateManager::getInstance()->getTemplateName (itemID - 1);
    // A groove belongs to a channel, not to a section, so the choice affects the whole clip. Each
    // clip is listed once, however many of its sections are selected.
    juce::Array<StepClip*> clips;

    for (auto* s : sections)
        clips.addIfNotAlreadyThere (&s->clip);

    for (auto* clip : clips)
        for (auto* channel : clip->getChannels())
            channel->grooveTemplate = name;
}

// Shared by the "Remove Section" button and deleteSelected. Only the running order is changed
// here; the patterns the sections played are not touched.
void StepClipPatternSelectableClass::removeSections (const Sections& sections)
{
    if (sections.isEmpty())
        return;

    auto& clip = sections.getFirst()->clip;
    clip.edit.startUndoTransactionTimer();
    auto sequence = clip.getPatternInstances();

    for (auto* s : sections)
        sequence.removeObject (s);

    clip.storePatternOrder (sequence);
}

//==============================================================================
PropertyCompSet StepClipPatternSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    const auto sections = getSelectedPatternInstances (selection);
    // The number box can do without an Edit, so an empty selection passes null instead of reading
    // a first section that isn't there.
    auto* edit = sections.isEmpty() ? nullptr : &sections.getFirst()->clip.edit;
    const bool single = sections.size() == 1;

    set.addFileProperty ("Set Active Pattern", TRANS ("Active Pattern"), 0, 0, 16, 1, false, 5.0f);
    set.addChoiceProperty ("Step Length", StepLengths::getStepLengthNames(), TRANS ("Change the length of the notes"),
                           0, 1, 16, 1, nullptr);
    set.addComponent (new NumberPropertyComp ("Number of Steps", TRANS ("Change the number of notes per channel"),
                                              selection, true, false, 5.0f, false, nullptr, true, nullptr, 0, edit,
                                              StepClip::Pattern::minNumNotes, StepClip::Pattern::maxNumNotes, 1.0, 1.0),
                      0, 2, 16, 1);
    set.addButton ("Common Pattern Length Setups", {}, 3, 0, 3, 12, 1);

    set.addButton ("New Pattern", TRANS ("Adds a new pattern and makes it active on this section"), 3, 16, 0, 8, 1);
    set.addButton ("Copy to New Pattern", TRANS ("Adds a copy of this pattern and makes it active on this section"), 3, 16, 1, 8, 1);
    set.addButton ("Clear All Notes", TRANS ("Toggles all notes to an 'off' state"), 3, 16, 2, 8, 1);
    set.addButton ("Randomise Each Step", TRANS ("Sets all notes to a random sequence"), 1, 16, 3, 8, 1);

    if (single)
        set.addButton ("Apply Common Groove", TRANS ("Apply a common groove to the channels"), 1, 16, 4, 8, 1);

    set.addButton ("Insert Duplicate Section", TRANS ("Inserts a new section with this pattern before this section"), 3, 24, 0, 8, 1);
    set.addButton ("Append Duplicate Section", TRANS ("Appends a new section with this pattern at the end of the clip"), 3, 24, 1, 8, 1);
    set.addButton ("Remove Section", single ? TRANS ("Delete this section") : TRANS ("Delete these sections"), 2, 24, 2, 8, 1);
    return set;
}

juce::var StepClipPatternSelectableClass::getProperty (const GetPropertyRequest& r)
{
    // Answered before the selection is read, as this text is the same for any section.
    if (r.id == PropertyId ("Common Pattern Length Setups"))
        return r.id.getDisplayText() + "<p>";

    const auto sections = getSelectedPatternInstances (r.selection);

    if (sections.isEmpty())
        return {};

    // With several sections selected, the rows show the values of the first one.
    auto* section = sections.getFirst().get();
    auto pattern = section->getPattern();

    if (r.id == PropertyId ("Set Active Pattern"))
        return withNumber ("Pattern 123", section->patternIndex + 1);

    if (r.id == PropertyId ("Step Length"))
        return StepLengths::stepLengthToText (pattern.getNoteLength());

    if (r.id == PropertyId ("Number of Steps"))
    {
        juce::String text (pattern.getNumNotes());
        auto& clip = section->clip;

        if (auto* sig = clip.edit.getTempoSequence().getTimeSigAt (clip.getStart()); sig != nullptr && sig->getNumerator() > 0)
        {
            // Counts whole bars only: 20 steps of 0.25 last 5 beats, which in 4/4 shows as "20 (1
            // Bars)". Without a usable time signature the number stands alone.
            const auto bars = (int) std::floor (pattern.getNumNotes() * pattern.getNoteLength() / sig->getNumerator());
            text << " (" << withNumber ("123 Bars", bars) << ")";
        }

        return makeQuotedTextAndValueVar (text, (float) pattern.getNumNotes());
    }

    return {};
}

void StepClipPatternSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto selected = getSelectedPatternInstances (r.selection);

    if (selected.isEmpty())
        return;

    auto* first = selected.getFirst().get();
    auto& clip = first->clip;
    // Sorting works on a copy, so first is still the section selected first and not the one with
    // the lowest pattern.
    const auto sections = sortedByPattern (selected);
    const auto& id = r.id;

    if (id == PropertyId ("Set Active Pattern"))
    {
        if (r.value.toString() == "$browse")
            applyActivePatternChoice (showMenu (createActivePatternMenu (clip)), clip, selected,
                                      SelectionManager::findManagerHolding (first));
    }
    else if (id == PropertyId ("Common Pattern Length Setups"))
    {
        applyPatternLengthChoice (showMenu (createPatternLengthMenu()), clip, *first);
    }
    else if (id == PropertyId ("Step Length"))
    {
        // Text that isn't a step length leaves the patterns as they are.
        if (const auto length = StepLengths::textToStepLength (r.value.toString()))
            for (auto* s : sections)
                s->getPattern().setNoteLength (*length);
    }
    else if (id == PropertyId ("Number of Steps"))
    {
        if (const auto number = ClipSelectableClass::readNumber (r.value))
        {
            // Clamped as a double before the cast, since a huge typed number would not fit an int.
            // Fractions are cut off, so 16.9 gives 16.
            const auto steps = (int) juce::jlimit ((double) StepClip::Pattern::minNumNotes,
                                                   (double) StepClip::Pattern::maxNumNotes, *number);
            for (auto* s : sections)
                s->getPattern().setNumNotes (steps);
        }
    }
    else if (id == PropertyId ("New Pattern"))
    {
        clip.edit.startUndoTransactionTimer();
        // The pattern is added before setPatternOfSections runs, so its clamp already counts the
        // new one. The selected sections all share this single pattern.
        setPatternOfSections (clip, sections, clip.addEmptyPattern() - 1);
    }
    else if (id == PropertyId ("Copy to New Pattern"))
    {
        clip.edit.startUndoTransactionTimer();
        // The copy is made of the first selected section's pattern, and the other sections switch
        // to it as well.
        setPatternOfSections (clip, sections, clip.appendPatternCopy (first->getPattern()) - 1);
    }
    else if (id == PropertyId ("Clear All Notes"))
    {
        clip.edit.startUndoTransactionTimer();

        for (auto* s : sections)
            s->getPattern().clear();
    }
    else if (id == PropertyId ("Randomise Each Step"))
    {
        clip.edit.startUndoTransactionTimer();
        // The set lets each pattern be randomised once: sections playing 0, 2 and 0 give just 0
        // and 2.
        std::set<int> patterns;

        for (auto* s : sections)
            patterns.insert (s->patternIndex);

        for (auto index : patterns)
            clip.getPattern (index).randomiseSteps();
    }
    else if (id == PropertyId ("Insert Duplicate Section") || id == PropertyId ("Append Duplicate Section"))
    {
        clip.edit.startUndoTransactionTimer();
        const bool append = id == PropertyId ("Append Duplicate Section");
        auto sequence = clip.getPatternInstances();

        for (auto* s : sections)
        {
            // Looked up afresh on each pass, because an earlier insertion shifts what follows.
            // Duplicating both sections of A B gives A A B B.
            const auto position = sequence.indexOf (s);

            if (position < 0)
                continue;

            // An index of -1 adds at the end. As the sections are sorted, selected patterns 2 and
            // 0 are appended as 0, then 2.
            sequence.insert (append ? -1 : position, new Section (clip, s->patternIndex));
        }

        clip.storePatternOrder (sequence);
    }
    else if (id == PropertyId ("Remove Section"))
    {
        removeSections (selected);
    }
    else if (id == PropertyId ("Apply Common Groove"))
    {
        applyGrooveChoice (showMenu (createGrooveMenu()), selected);
    }
}

//==============================================================================
bool StepClipPatternSelectableClass::canBeSelectedTogether (Selectable* alreadySelected, Selectable* newObject)
{
    // Sections of different clips can't be combined, because the edits above change the sequence
    // of the first section's clip for the whole selection. Anything that isn't a section fails its
    // cast and is refused.
    auto* a = dynamic_cast<Section*> (alreadySelected);
    auto* b = dynamic_cast<Section*> (newObject);
    return a != nullptr && b != nullptr && &a->clip == &b->clip;
}

// A cut and a plain delete do the same here, and an empty selection is dealt with in
// removeSections.
void StepClipPatternSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    removeSections (getSelectedPatternInstances (items));
}
