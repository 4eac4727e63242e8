/*
 * Shows and changes the quantisation grid or groove template of a selection. The static functions
 * hold the logic: one turns the selection into a text, others turn a key press or a menu choice
 * into the text to apply, and apply writes it to the selected objects. The box joins them up. A
 * click or key yields an optional text, where no value means nothing to do, and after applying it
 * the box reads its text back from the selection. The mode, fixed at construction, decides at each
 * step whether grids or grooves are meant.
 */
#include "QuantisationChooserHolder.h"
#include "../edit/GrooveTemplateEditor.h"
#include "../ColourVariables.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_StepClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>
#include <fervaline_engine/model/tempo/fervaline_QuantisationType.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

using Mode = QuantisationChooserHolder::Mode;

namespace
{
    // Item IDs are a list index plus one of these bases, and createMenu and getTextForMenuChoice
    // must use the same base for the same list.
    constexpr int firstGridId = 10, firstGrooveId = 100;

    /** The text an object gives the box; none for objects with neither grid nor groove. */
    std::optional<juce::String> getTextOf (Selectable* s, Mode mode)
    {
        if (auto* clip = dynamic_cast<MidiClip*> (s))
            return mode == Mode::groove ? clip->getGrooveTemplate() : clip->getQuantisationType().getTypeName (true);

        if (auto* channel = dynamic_cast<StepClip::Channel*> (s))
            return mode == Mode::groove ? channel->grooveTemplate.get() : juce::String();

        // No value is different from an empty text: an empty text takes part in the comparison in
        // describeSelection, while no value leaves the object out.
        return std::nullopt;
    }
}

//==============================================================================
QuantisationChooserHolder::QuantisationChooserHolder (const SelectableList& selection, const juce::String& labelText,
                                                      const juce::String& tooltip, Mode mode)
    : LabeledPropertyComp (labelText, tooltip, selection, 2.5f)
{
    showLabel = true;
    chooser = new QuantisationChooserComponent (selection, mode);
    setEditor (chooser);
}

juce::String QuantisationChooserHolder::describeSelection (const SelectableList& selection, Mode mode)
{
    std::optional<juce::String> result;

    for (auto* s : selection)
    {
        if (auto text = getTextOf (s, mode))
        {
            // Presence is tested rather than emptiness, so a first clip without a groove followed
            // by one with a groove counts as mixed. Once the result is "(Mixed)", further ordinary
            // names differ from it and leave it so.
            if (! result.has_value())
                result = *text;
            else if (*text != *result)
                result = "(" + TRANS ("Mixed") + ")";
        }
    }

    // value_or covers a selection where nothing gave a text, so the result is only dereferenced
    // when it holds one.
    return result.value_or (juce::String()).isEmpty() ? QuantisationType::getNoneTypeName() : *result;
}

juce::StringArray QuantisationChooserHolder::getKeyList (Mode mode)
{
    return mode == Mode::groove ? GrooveTemplateManager::getInstance()->getTemplateNames()
                                : QuantisationType::getAvailableQuantiseTypes (true);
}

std::optional<juce::String> QuantisationChooserHolder::getEntryForKey (const juce::KeyPress& key, const juce::StringArray& list,
                                                                      const juce::String& shown)
{
    // indexOf gives -1 when the shown text isn't in the list, as with "(Mixed)". Down then goes to
    // entry 0, and up gives -2, which is clamped to 0 as well.
    const auto i = list.indexOf (shown);
    const auto last = list.size() - 1;
    int next;

    if (key == juce::KeyPress::upKey)          next = i - 1;
    else if (key == juce::KeyPress::downKey)   next = i + 1;
    else if (key == juce::KeyPress::endKey)    next = last;
    else if (key == juce::KeyPress::homeKey)   next = 0;
    else                                       return std::nullopt;

    // The empty list is handled first because last would be -1, an invalid upper limit for jlimit.
    // With four entries and the last one shown, down gives 4, clamped to 3, so the keys stop at
    // the ends and don't wrap round.
    return list.isEmpty() ? juce::String() : list[juce::jlimit (0, last, next)];
}

juce::PopupMenu QuantisationChooserHolder::createMenu (Mode mode, const juce::String& shown)
{
    const auto grids = QuantisationType::getAvailableQuantiseTypes (false);

    juce::PopupMenu m;
    m.addItem (1, TRANS ("None"), true, shown == grids[0]);
    m.addSeparator();

    if (mode == Mode::quantisation)
    {
        // Starts at 1 because grids[0] is already in the menu as item 1. grids[1] gets ID 11,
        // which getTextForMenuChoice turns back into index 1.
        for (int k = 1; k < grids.size(); ++k)
            m.addItem (k + firstGridId, grids[k], true, grids[k] == shown);

        return m;
    }

    auto& grooves = *GrooveTemplateManager::getInstance();

    for (int k = 0; k < grooves.getNumTemplates(); ++k)
        m.addItem (k + firstGrooveId, grooves.getTemplateName (k), true, grooves.getTemplateName (k) == shown);

    // Sorting moves the items but not their IDs, which still hold the index in the manager's own
    // order. The edit entry is added afterwards so that it stays at the bottom.
    sortPopupMenuItems (m);
    m.addSeparator();
    m.addItem (editGroovesId, TRANS ("Edit groove templates") + "...");
    return m;
}

std::optional<juce::String> QuantisationChooserHolder::getTextForMenuChoice (Mode mode, int itemID)
{
    if (mode == Mode::quantisation)
    {
        const auto grids = QuantisationType::getAvailableQuantiseTypes (false);

        if (itemID == 1)
            return grids[0];

        if (itemID >= firstGridId && itemID < grids.size() + firstGridId)
            return grids[itemID - firstGridId];

        return std::nullopt;
    }

    // In groove mode "None" is applied as an empty text, whereas a grid is cleared by the name of
    // the first grid type.
    if (itemID == 1)
        return juce::String();

    if (itemID >= firstGrooveId && itemID != editGroovesId)
    {
        const auto name = GrooveTemplateManager::getInstance()->getTemplateName (itemID - firstGrooveId);

        // An ID for which the manager has no name applies nothing, so it can't be taken for a
        // choice of "None".
        if (name.isNotEmpty())
            return name;
    }

    return std::nullopt;
}

void QuantisationChooserHolder::apply (const SelectableList& selection, Mode mode, const juce::String& text,
                                       juce::Component* bubbleTarget)
{
    for (auto* s : selection)
    {
        // Tested before the casts, since a dynamic_cast reads the object it is given.
        if (! Selectable::isSelectableValid (s))
            continue;

        if (auto* clip = dynamic_cast<MidiClip*> (s))
        {
            clip->edit.startUndoTransactionTimer();

            if (mode == Mode::groove)
            {
                clip->setGrooveTemplate (text);
                continue;
            }

            // Works on a copy of the clip's current quantisation, so changing the type keeps its
            // other settings, such as the proportion tested below.
            QuantisationType q (clip->getQuantisationType());
            q.setType (text);
            clip->setQuantisation (q);

            if (q.getProportion() <= 0.0f)
            {
                const auto message = TRANS ("This quantisation won't seem to have any effect because the amount is set to 0%");

                // The grid has been set by now, and the message only explains why nothing is heard
                // to change. It comes up for each clip whose proportion is 0.
                if (bubbleTarget != nullptr)
                    ApplicationServices::get().showBubbleMessageAt (message, bubbleTarget, bubbleTarget->getLocalBounds(), 0);
                else
                    ApplicationServices::get().showBubbleMessage (message);
            }
        }
        else if (auto* channel = dynamic_cast<StepClip::Channel*> (s); channel != nullptr && mode == Mode::groove)
        {
            // A channel has no edit of its own here and reaches it through its clip. In
            // quantisation mode channels are passed over.
            channel->clip.edit.startUndoTransactionTimer();
            channel->grooveTemplate = text;
            channel->markChanged();
        }
    }
}

//==============================================================================
QuantisationChooserHolder::QuantisationChooserComponent::QuantisationChooserComponent (const SelectableList& s, Mode m)
    : selection (s), mode (m)
{
    setWantsKeyboardFocus (true);
    // Fills in the text before the first paint.
    refresh();
}

void QuantisationChooserHolder::QuantisationChooserComponent::refresh()
{
    const auto text = describeSelection (selection, mode);

    // Repaints only when the text has changed, so refreshing often costs little.
    if (text != shownText)
    {
        shownText = text;
        repaint();
    }
}

void QuantisationChooserHolder::QuantisationChooserComponent::paint (juce::Graphics& g)
{
    // The colour depends on keyboard focus, which is why gaining or losing focus repaints the box.
    g.setColour (hasKeyboardFocus (false) ? textColour : textColourSoft);
    g.setFont (juce::Font (getHeight() * 0.56f).withHorizontalScale (0.94f));
    g.drawText (shownText, getLocalBounds().reduced (4, 0), juce::Justification::centred, true);
}

void QuantisationChooserHolder::QuantisationChooserComponent::mouseDown (const juce::MouseEvent&)
{
    const auto choice = ApplicationServices::get().showMenu (createMenu (mode, shownText));

    // The edit entry is handled before the lookup because it opens an editor and has no text to
    // apply. A dismissed menu returns 0, which gives no text.
    if (choice == editGroovesId)
        showGrooveTemplateEditor();
    else if (auto text = getTextForMenuChoice (mode, choice))
        applyText (*text);
}

bool QuantisationChooserHolder::QuantisationChooserComponent::keyPressed (const juce::KeyPress& key)
{
    const auto entry = getEntryForKey (key, getKeyList (mode), shownText);

    if (! entry.has_value())
        return false;

    // At either end of the list the clamped entry is the one already shown, so holding an arrow
    // key there doesn't write to the clips again.
    if (*entry != shownText)
        applyText (*entry);

    // The key counts as used even when nothing changed, so it isn't passed on to parent
    // components.
    return true;
}

void QuantisationChooserHolder::QuantisationChooserComponent::applyText (const juce::String& text)
{
    // The menu may have outlived the box's row; a shown component is asked to refresh after.
    juce::Component::SafePointer<juce::Component> self (this);
    apply (selection, mode, text, this);

    if (self != nullptr)
        refresh();
}
