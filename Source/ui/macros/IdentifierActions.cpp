/*
 * Maps text names onto switches of the view state, the Edit, the transport commands and the
 * windows. The toggles are plain comparison chains that end in a bubble for a name no branch took,
 * while the window and search library actions check the name first and only then look for
 * something to act on. Nothing is kept between calls: each action asks ActionContext, EditCommands
 * or ApplicationServices afresh for its target and tests the pointers it gets before using them.
 * Selection words are first turned into a number, which the selection manager takes as the
 * direction.
 */
#include "IdentifierActions.h"
#include "ActionContext.h"

#include "../edit/StripWindow.h"
#include "../edit/sidebar/SearchPanel.h"
#include "../edit/trackitems/StripEditorUpdater.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/TabBase.h"

#include <fervaline_engine/model/automation/fervaline_AutomationRecordManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectableClass.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_EditCommands.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace IdentifierActions
{

namespace
{
    // Assigning through the CachedValue writes the property in its ValueTree, so whatever listens
    // to that tree sees the flip.
    void invert (juce::CachedValue<bool>& value)    { value = ! value.get(); }

    // Two lookups are kept apart here: this one takes the view state EditCommands calls current,
    // the next one the active tab's. Choose deliberately when adding a panel name, as each branch
    // of toggleVisibility depends on one of them.
    template <typename Function>
    void withCurrentEditViewState (Function&& f)
    {
        if (auto* vs = EditCommands::getCurrentViewState())
            f (*vs);
    }

    template <typename Function>
    void withActiveTabViewState (Function&& f)     { ActionContext::withActiveEditViewState (f); }

    // The accepted names for enableSearchLibrary; a library missing here is refused before any
    // window is asked.
    const juce::StringArray searchLibraries { "loop", "preset", "plugin" };
}

int getNextMarkerMode (int mode)
{
    // The range test comes first so that a stored mode outside 0 to 2 is kept and not folded into
    // the cycle: 2 gives 3 % 3 = 0, while 5 stays 5 and -1 stays -1.
    return mode >= 0 && mode <= 2 ? (mode + 1) % 3 : mode;
}

void toggleVisibility (const juce::String& id)
{
    if (id == "inputs")                withCurrentEditViewState ([] (EditViewState& vs) { invert (vs.inputsVisible); });
    else if (id == "plugins")          withCurrentEditViewState ([] (EditViewState& vs) { invert (vs.filtersVisible); });
    else if (id == "leftPanel")        withActiveTabViewState ([] (EditViewState& vs) { invert (vs.sidePanelsShown); });
    else if (id == "controlsPanel")    withActiveTabViewState ([] (EditViewState& vs) { invert (vs.controlsVisible); });
    else if (id == "allPanels")        EditCommands::toggleAllPanels();
    else if (id == "tempoTrack")       withActiveTabViewState ([] (EditViewState& vs) { invert (vs.tempoTrackVisible); });
    else if (id == "markerTrack")      withActiveTabViewState ([] (EditViewState& vs) { vs.markerMode = getNextMarkerMode (vs.markerMode.get()); });
    else if (id == "bigMeters")        EditCommands::toggleBigInputMeters();
    else if (id == "video")            EditCommands::toggleVideo();
    else if (id == "stepClipVelocity") StripEditorUpdater::toggleVelocityVisible();
    else                               ActionContext::showTranslatedBubble ("Unknown panel identifier");
}

void toggleTransport (const juce::String& id)
{
    if (id == "loop")                               EditCommands::toggleLoop();
    else if (id == "snap")                          EditCommands::toggleSnap();
    else if (id == "click")                         EditCommands::toggleClick();
    else if (id == "punch")                         EditCommands::togglePunch();
    else if (id == "scroll")                        EditCommands::toggleScrollWhenPlaying();
    else if (id == "midiTimecodeChase")             EditCommands::toggleMidiTimecodeChase();
    else if (id == "automationWriteMode")           EditCommands::toggleAutomationWrite();
    else if (id == "automationReadMode")            EditCommands::toggleAutomationRead();
    else if (id == "timecodeFormat")                EditCommands::cycleTimecodeFormat();
    else if (id == "playAudioEngineWhenStopped")    EditCommands::toggleEndToEnd();
    else if (id == "automationLock")
    {
        // The lock is flipped directly on the Edit, unlike the other options, which go through
        // EditCommands, so the null check has to be made here.
        if (auto* edit = ActionContext::getCurrentEdit())
            invert (edit->automationLocked);
    }
    else
    {
        ActionContext::showTranslatedBubble ("Unknown transport identifier");
    }
}

void showWindow (const juce::String& id)
{
    // Checked before the Edit is looked up, so a wrong name is reported even when no Edit is open.
    if (id != "midiMappings")
    {
        ActionContext::showTranslatedBubble ("Unknown window identifier");
        return;
    }

    if (auto* edit = ActionContext::getCurrentEdit())
        ApplicationServices::get().showMappingsEditor (edit->getParameterControlMappings());
}

void showSidePanel (const juce::String& id)
{
    auto* window = ActionContext::getActiveEditWindow();

    // With a window, showPanel both opens the page and tells whether the name was known. Without
    // one the name is only checked against StripWindow's list, so a valid name stays silent and a
    // wrong one still gives the bubble.
    if (window != nullptr ? ! window->showPanel (id) : ! StripWindow::isPanelName (id))
        ActionContext::showTranslatedBubble ("Unknown panel identifier");
}

void enableSearchLibrary (const juce::String& library, bool enabled)
{
    if (! searchLibraries.contains (library))
    {
        ActionContext::showTranslatedBubble ("Unknown library identifier");
        return;
    }

    // The window has the last word: a name from the list above can still be refused by it, and
    // that gives the same bubble.
    if (auto* window = ActionContext::getActiveEditWindow())
        if (! window->enableSearchLibrary (library, enabled))
            ActionContext::showTranslatedBubble ("Unknown library identifier");
}

void setSearchPanelText (const juce::String& text)
{
    if (auto* window = ActionContext::getActiveEditWindow())
    {
        // showSearchPanel brings the page up and returns it, so the text and the focus go to the
        // page now shown; a null page ends the action quietly.
        if (auto* page = window->showSearchPanel())
        {
            page->setSearchText (text);
            page->grabSearchFocus();
        }
    }
}

int getSelectionDirection (const juce::String& word)
{
    // The position in this list is the direction number handed to selectOtherObjects, so
    // reordering the words or inserting one changes what the existing words select. "left", for
    // example, is found at index 2.
    static const juce::StringArray words { "up", "down", "left", "right", "top", "bottom", "all" };

    for (int i = 0; i < words.size(); ++i)
        if (words[i] == word)
            return i;

    return -1;
}

void selectItem (const juce::String& word)
{
    // "none" is not a direction and would come back as -1 below, so it has to be handled before
    // the lookup.
    if (word == "none")
    {
        if (auto* sm = ActionContext::getCurrentSelectionManager())
            sm->deselectAll();

        return;
    }

    // Shift is read at the moment the action runs, and is passed on as the flag for extending the
    // selection.
    auto extend = ApplicationServices::get().isShiftKeyDown();
    auto direction = getSelectionDirection (word);

    if (direction < 0)
        return;

    if (auto* tab = ActionContext::getActiveEditTab())
    {
        if (auto* sm = tab->getSelectionManager())
        {
            sm->selectOtherObjects (direction, extend);

            // Held until the end of this block, so the selected objects cannot be changed by
            // another holder of the lock while the class goes through them.
            const juce::ScopedLock sl (sm->getLock());

            if (auto* cls = sm->getClassForSelection())
                cls->keepSelectedObjectOnScreen (sm->getSelectedObjects());
        }

        // An active edit tab settles the matter even when it has no selection manager; the
        // fallback below is for the case of no edit tab at all.
        return;
    }

    if (auto* sm = ActionContext::getCurrentSelectionManager())
    {
        sm->selectOtherObjects (direction, extend);
        sm->revealSelection();
    }
}

void nudgeSelected (const juce::String& word)
{
    // Only four words pass. "top", "bottom" and "all", which selectItem accepts, are ignored here.
    if (word == "up" || word == "down" || word == "left" || word == "right")
        EditCommands::navigate (word);
}

void insertGlobalChange (const juce::String& kind)
{
    if (kind == "tempo")            EditCommands::insertTempoChange();
    else if (kind == "timeSig")     EditCommands::insertTimeSignature();
    else if (kind == "pitch")       EditCommands::insertPitchChange();
    else                            ActionContext::showTranslatedBubble ("Unknown global change");
}

void showMessage (const juce::String& text)
{
    ApplicationServices::get().showBubbleMessage (text);
}

void showMessageAboveProperties (const juce::String& text)
{
    // The bubble is placed against the bounds of the current tab, so without a window, content or
    // tab no message appears.
    if (auto* window = ActionContext::getMainWindow())
        if (auto* content = window->getContent())
            if (auto* tab = content->getCurrentTab())
                ApplicationServices::get().showBubbleMessageAt (text, tab, tab->getLocalBounds(), 0);
}

}
