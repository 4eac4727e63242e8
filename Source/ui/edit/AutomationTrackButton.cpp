/*
 * Adds automation tracks next to the button's track, from a click, a menu choice or a dropped
 * parameter; all three end in insertAutomationTrack. createAddMenu remembers the parameters it
 * offers in activeParameters, and applyAddMenuResult reads the result against them, so the menu
 * has to be made before a result is applied. The menu is asynchronous, so the button, the track
 * and the Edit's parameter list are looked at again when the answer arrives.
 */
#include "AutomationTrackButton.h"
#include "AutomationCurveEditor.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_AutomationTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackInsertPoint.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

AutomationTrackButton::AutomationTrackButton (Track* t)
    : AutomationButtonBase (t, true, "+", 3.0f)
{
    setName ("automationTrackButton");
}

AutomationTrackButton::~AutomationTrackButton() = default;

AudioTrack* AutomationTrackButton::getAudioTrackConcerned() const
{
    auto* t = getTrack();

    // An audio track answers for itself. For another track only the direct parent is tried, so an
    // automation track inside an audio track gives that audio track; otherwise the result is null.
    if (auto* audio = dynamic_cast<AudioTrack*> (t))
        return audio;

    return t != nullptr ? dynamic_cast<AudioTrack*> (t->getParentTrack()) : nullptr;
}

void AutomationTrackButton::clicked()
{
    const auto mods = getClickModifiers();

    if (getTrack() == nullptr || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
    {
        insertAutomationTrack (nullptr);
        return;
    }

    // The callback runs after this method has returned, when the button may already be deleted.
    // The SafePointer then reads as null and the result is dropped.
    juce::Component::SafePointer<AutomationTrackButton> safe (this);
    createAddMenu (getAudioTrackConcerned()).showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                                            [safe] (int result)
    {
        if (safe != nullptr)
            safe->applyAddMenuResult (result);
    });
}

juce::PopupMenu AutomationTrackButton::createAddMenu (AudioTrack* audioTrack)
{
    // Cleared before the early return below, so a menu made without an audio track can't leave the
    // parameters of an earlier one behind.
    activeParameters.clear();

    juce::PopupMenu m;
    m.addItem (addEmptyID, TRANS ("Add an empty automation track"));
    m.addSeparator();
    m.addItem (addAllActiveID, TRANS ("Add automation tracks for each active parameter on this track"));

    if (audioTrack == nullptr)
        return m;

    const auto all = audioTrack->edit.getAllAutomatableParameters (true);
    auto* current = audioTrack->getCurrentAutomationParameter();
    juce::PopupMenu active;

    for (int i = 0; i < all.size(); ++i)
    {
        auto* p = all.getUnchecked (i);
        const bool modulated = p->getLFO() != nullptr;

        // Skips a parameter with neither curve points nor an LFO, and any that belongs to another
        // track.
        if ((p->getCurve().getNumPoints() == 0 && ! modulated) || p->getTrack() != audioTrack)
            continue;

        juce::PopupMenu::Item item (p->getFullPathName() + (modulated ? " (LFO)" : ""));
        // The id is the position in the Edit's full list plus 1, not the place in this submenu: an
        // entry at index 4 gets id 5 even if it comes first here.
        item.itemID = i + 1;
        item.isTicked = p == current;
        item.colour = AutomationCurveEditor::getAutomationColour();
        active.addItem (std::move (item));
        // The array holds counted references, so the parameters outlive the wait for the menu's
        // answer.
        activeParameters.add (p);
    }

    m.addSubMenu (TRANS ("Active parameter curves for this track"), active, active.getNumItems() > 0);
    return m;
}

void AutomationTrackButton::applyAddMenuResult (int result)
{
    if (result == addEmptyID)
    {
        insertAutomationTrack (nullptr);
        return;
    }

    if (result == addAllActiveID)
    {
        // Each goes directly after the button's track: the last first leaves them in list order.
        const auto chosen = activeParameters;

        // With A, B and C, C goes in first and A last, which puts A next to the button's track.
        for (int i = chosen.size(); --i >= 0;)
            insertAutomationTrack (chosen.getUnchecked (i).get());

        return;
    }

    if (getTrack() == nullptr || result <= 0)
        return;

    // Looked up afresh: the Edit may have changed while the menu was open.
    const auto all = getTrack()->edit.getAllAutomatableParameters (true);

    // If the list has shifted, the same position may now hold a different parameter. It is
    // accepted only if it was among those the menu offered.
    if (result <= all.size() && activeParameters.contains (all.getUnchecked (result - 1)))
        insertAutomationTrack (all.getUnchecked (result - 1));
}

void AutomationTrackButton::insertAutomationTrack (AutomatableParameter* p)
{
    auto* t = getTrack();

    if (t == nullptr)
        return;

    // On an automation track the new one becomes a sibling under the same parent; on any other
    // track it becomes a child. In both cases t is passed as the track to follow.
    auto* parent = dynamic_cast<AutomationTrack*> (t) != nullptr ? t->getParentTrack() : t;
    auto* created = t->edit.insertNewAutomationTrack (makeTrackInsertPoint (parent, t),
                                                      SelectionManager::findSelectionManager (this));

    // Without p, or if the insertion gave no track, no parameter is assigned.
    if (created != nullptr && p != nullptr)
        created->setCurrentAutomationParameter (p);
}

void AutomationTrackButton::setParameter (AutomatableParameter& p)
{
    // The Edit is checked first, so a parameter from another Edit is ignored before
    // refuseIfModulated is asked.
    if (isOfSameEdit (p) && ! refuseIfModulated (p))
        insertAutomationTrack (&p);
}

juce::String AutomationTrackButton::getTooltip()
{
    return TRANS ("Click to add a new automation track. Hold shift to insert an empty one");
}
