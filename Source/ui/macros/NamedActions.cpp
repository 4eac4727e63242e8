/*
 * Carries out user commands on the open Edit, its selection and the main window. The functions
 * keep no state of their own between calls: a typical one asks ActionContext for its target at the
 * moment it runs, checks it for null, then passes the work to the Edit, the transport, the
 * selection manager or a panel. Several editing functions restart the undo timer before their
 * first change, an order to keep when adding steps. Two local helpers hold shared logic, one for
 * switching selected tracks together and one for cutting the marked region.
 */
#include "NamedActions.h"
#include "ActionContext.h"
#include "MacrosManager.h"
#include "SelectionFilters.h"

#include "../PopupHelp.h"
#include "../edit/StripWindow.h"
#include "../edit/TrackComponent.h"
#include "../edit/TrackComponentHolder.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/MainWindow.h"
#include "../propertypanels/DetailComponentHolder.h"
#include "../mainwindow/EditTabMainMenu.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/ProjectTab.h"
#include "../workspace/ProjectListComponent.h"
#include "../mainwindow/WindowManager.h"
#include "../propertypanels/ClipPanelMenus.h"
#include "../propertypanels/AudioClipBaseSelectableClass.h"
#include "../propertypanels/ExternalWaveEditor.h"
#include "../propertypanels/RenderClips.h"
#include "../workspace/FileImport.h"
#include "../edit/trackitems/TrackItemComponentManager.h"
#include "../../misc/WebAccess.h"
#include "BuiltInCommandTable.h"

#include <fervaline_engine/model/automation/fervaline_AutomationRecordManager.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_ClipEditOperations.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/model/edit/fervaline_ClipboardCommands.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/playback/devices/fervaline_InputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_EditCommands.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace NamedActions
{

void flipScreens()
{
    if (auto* window = ActionContext::getMainWindow())
        window->toggleProjectsAndEditTab();
}

void quit()
{
    if (auto* manager = WindowManager::getInstance())
        manager->closeAllWindows();
}

juce::String getHelpAddress()
{
    auto base = WebAccess::getHelpPageAddress();

    // Checked before anything is appended: with an empty base the result would be the bare path,
    // which is no longer empty, and showHelp relies on an empty address to get its bubble.
    if (base.isEmpty())
        return {};

    // Strips however many slashes end the base, so that the join below yields exactly one:
    // "help//" becomes "help" and gives "help/landing/softwarehelp".
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);

    return base + "/landing/softwarehelp";
}

void showHelp()
{
    // An empty address makes openWebsite say that none is set.
    WebAccess::openWebsite (getHelpAddress());
}

void togglePopupHelp()
{
    if (auto* help = PopupHelp::getInstance())
        help->setPopupHelpEnabled (! help->isPopupHelpEnabled());
}

void showPopupHelpAtMousePosition()
{
    if (auto* help = PopupHelp::getInstance())
        help->showHelpForComponentUnderMouse();
}

//==============================================================================
void stopAllPlayback()
{
    if (auto* tc = ActionContext::getActiveTransport())
        tc->stop ({ .canSendMMCStop = true, .invertReturnToStartPosSelection = ApplicationServices::get().isCommandKeyDown() });

    // Outside the transport check, so file previews are stopped even when no transport is active.
    ApplicationServices::get().stopAllFilePreviews();
}

void toggleSafeRecord()
{
    auto& key = SettingKeys::safeRecord;
    GlobalFunctions::setUserSetting (key, ! (bool) GlobalFunctions::getUserSetting (key));
}

void applyRetrospectiveRecord()
{
    if (auto* tc = ActionContext::getActiveTransport())
        if (auto result = tc->applyRetrospectiveRecord(); result.getErrorMessage().isNotEmpty())
            ApplicationServices::get().showBubbleMessage (result.getErrorMessage());
}

void automationPunchOut (bool clearToEnd)
{
    if (auto* edit = ActionContext::getCurrentEdit())
        edit->getAutomationRecordManager().punchOut (clearToEnd);
}

void setFastForwardButtonDown (bool isDown)
{
    if (auto* tc = ActionContext::getActiveTransport())
        tc->setFastForwardButtonDown (isDown);
}

void setRewindButtonDown (bool isDown)
{
    if (auto* tc = ActionContext::getActiveTransport())
        tc->setRewindButtonDown (isDown);
}

// Makes no call on the transport, unlike stopAllPlayback. Both stops depend on an active edit
// window: without one, the file previews are left alone too.
void stopPreviews()
{
    // Each side panel of the current Edit tab stops its own preview, then the files previewed
    // through the services (a dialog's, a clip's) stop too.
    if (auto* window = ActionContext::getActiveEditWindow())
    {
        window->stopPreviewsInPanels();
        ApplicationServices::get().stopAllFilePreviews();
    }
}

//==============================================================================
void duplicate()
{
    if (auto* sm = ActionContext::getCurrentSelectionManager())
    {
        ActionContext::restartUndoTimer();

        // The paste is not tried when the copy returns false, which keeps older clipboard content
        // from being pasted as if it were the duplicate. The bubble needs both to succeed.
        if (sm->copySelected() && sm->pasteSelected())
            ActionContext::showTranslatedBubble ("Duplicated");
    }
}

void deselectAll()
{
    if (auto* sm = ActionContext::getCurrentSelectionManager())
        sm->deselectAll();
}

void deleteClipsAndSourceFiles()
{
    // A drag in progress owns the selection.
    if (ApplicationServices::get().isMouseButtonDown())
        return;

    if (auto* sm = ActionContext::getCurrentSelectionManager())
    {
        ActionContext::restartUndoTimer();
        ClipPanelMenus::deleteClipsAndMaterial (sm->getSelectedObjects());
    }
}

// Finds the active Edit tab, copies from its selection, brings the tab to the front, then pastes
// into its Edit. The copy precedes the tab switch so that a failed copy leaves the visible tab and
// the Edit as they were.
void quickCopyAndPasteProjectItems()
{
    auto* tab = ActionContext::getActiveEditTab();
    auto* view = tab != nullptr ? tab->getEditViewState() : nullptr;

    if (view == nullptr)
    {
        ActionContext::showTranslatedBubble ("This function only works if there's an edit currently open");
        return;
    }

    // The items come from the tab's own selection: its side panels' project pages select there.
    auto* sm = tab->getSelectionManager();

    if (sm == nullptr || sm->getFirstItemOfType<ProjectItem>() == nullptr)
    {
        ActionContext::showTranslatedBubble ("This function only works if you first select one or more items from a project");
        return;
    }

    if (! sm->copySelected())
        return;

    if (auto* window = ActionContext::getMainWindow())
        if (auto* content = window->getContent())
            content->setCurrentTab (tab);

    // Into the Edit itself: pasting onto the selection would paste project items into their
    // project.
    view->edit.startUndoTransactionTimer();
    view->edit.paste (*view, { .noDialogs = true, .movePlayheadToEnd = true });
}

namespace
{
    // Makes a mixed selection uniform instead of flipping tracks one by one. With the first track
    // muted and two others unmuted, get returns true, newState is false and all three end up
    // unmuted.
    template <typename Getter, typename Setter>
    void setSelectedTracksToOppositeOfFirst (Getter&& get, Setter&& set)
    {
        auto tracks = ActionContext::getSelectedTracksInActiveEditTab();

        if (tracks.isEmpty())
            return;

        // Read once before the loop: the first track is itself changed in the first pass, so
        // asking it again later would give the opposite answer.
        auto newState = ! get (*tracks.getFirst());

        for (auto* t : tracks)
            set (*t, newState);
    }
}

void muteSelectedTracks()
{
    setSelectedTracksToOppositeOfFirst ([] (Track& t) { return t.isMuted (false); },
                                        [] (Track& t, bool b) { t.setMute (b); });
}

void soloSelectedTracks()
{
    setSelectedTracksToOppositeOfFirst ([] (Track& t) { return t.isSolo (false); },
                                        [] (Track& t, bool b) { t.setSolo (b); });
}

void toggleSelectedPluginEnablement()
{
    if (auto* sm = ActionContext::getCurrentSelectionManager())
    {
        ActionContext::restartUndoTimer();

        // Flips plug-ins individually, in contrast to the track toggles: one enabled and one
        // disabled become disabled and enabled.
        for (auto* f : SelectionFilters::getSelectedFilters (*sm))
            f->setEnabled (! f->isEnabled());
    }
}

void renameSelectedTrack()
{
    auto* window = ActionContext::getActiveEditWindow();

    if (window == nullptr)
        return;

    auto* track = SelectionFilters::getFirstSelectedTrack (window->getSelectionManager());

    if (track == nullptr)
    {
        ActionContext::showTranslatedBubble ("No track selected");
        return;
    }

    if (auto* comp = window->getTrackStack().findTrackComponentFor (track))
        comp->showRenameEditor();
}

void toggleFullMinimalControlsPanel()
{
    if (auto* vs = ActionContext::getActiveEditViewState())
        vs->minimalTransportBar = ! vs->minimalTransportBar.get();
}

bool isPluginSelectorVisible()
{
    if (auto* window = ActionContext::getActiveEditWindow())
        if (auto* selector = window->getPluginSelector())
            return selector->isVisible();

    return false;
}

void showPluginSelector (bool show)
{
    if (auto* window = ActionContext::getActiveEditWindow())
        window->showPluginSelector (show);
}

void showScriptMenu()
{
    // Returns before the menu appears, as the lambda runs later from the message loop. It captures
    // nothing, so it can't hold a pointer that has died by then, and the SharedResourcePointer
    // keeps the shared MacrosManager alive during the call.
    juce::MessageManager::callAsync ([]
    {
        juce::SharedResourcePointer<MacrosManager> macros;
        macros->showMacroMenu();
    });
}

void muteSelectedClips()
{
    auto* tab = ActionContext::getActiveEditTab();

    if (tab == nullptr || tab->getEdit() == nullptr || tab->getSelectionManager() == nullptr)
        return;

    tab->getEdit()->startUndoTransactionTimer();
    auto& sm = *tab->getSelectionManager();
    auto clips = sm.getSelectedObjectsOf<Clip>();

    // Clips inside a selected group join the list once, even when they are also selected
    // themselves; a duplicate would be counted twice below.
    for (auto* group : sm.getSelectedObjectsOf<CollectionClip>())
        for (int i = 0; i < group->getNumClips(); ++i)
            if (auto* clip = group->getClip (i))
                clips.addIfNotAlreadyThere (clip);

    int numMuted = 0;

    for (auto* clip : clips)
        numMuted += clip->isMuted() ? 1 : 0;

    // A tie unmutes. Of 3 clips with 1 muted, 1 < 2 holds and they are muted; of 4 with 2 muted, 2
    // < 2 fails and they are unmuted. The count covers the whole list, including kinds of clip the
    // next loop leaves unchanged.
    const bool mute = numMuted < clips.size() - numMuted;

    for (auto* clip : clips)
        if (dynamic_cast<AudioClipBase*> (clip) != nullptr || dynamic_cast<MidiClip*> (clip) != nullptr)
            clip->setMuted (mute);
}

void changeTake (int step)
{
    for (auto* clip : ActionContext::getSelectedClipsInActiveEditTab())
    {
        const int n = clip->getNumTakes (true);

        // In C++ the result of % keeps the sign of the dividend, hence the added n before the
        // second %. With n = 4, take 0 and step -1: -1 % 4 is -1, plus 4 is 3, the last take. The
        // n > 0 test also prevents a division by zero.
        if (n > 0)
            clip->setCurrentTake (((clip->getCurrentTake() + step) % n + n) % n);
    }
}

void changePitchSemitones (int step)
{
    for (auto* clip : ActionContext::getSelectedAudioClipsInActiveEditTab())
    {
        // Clips with auto-pitch on are changed through their transposition, and no limit is
        // applied to it here. The continue keeps their pitch change as it was.
        if (clip->getAutoPitch())
        {
            clip->setTransposeSemiTones (clip->getTransposeSemitones (false) + step);
            continue;
        }

        // The limit can swallow a step: 47.5 + 1 gives 48, and at 48 another step up gives 48
        // again, so the comparison below skips the setter.
        auto pitch = juce::jlimit (-48.0f, 48.0f, clip->getPitchChange() + (float) step);

        if (pitch != clip->getPitchChange())
            clip->setPitchChange (pitch);
    }
}

void lockPropertiesPanel()
{
    if (auto* window = ActionContext::getMainWindow())
        if (auto* content = window->getContent())
            if (auto* tab = content->getCurrentTab())
                if (auto* holder = tab->getPropertiesHolder())
                    holder->setLocked (! holder->isLocked());     // unlocking rebuilds it
}

void groupSelectedClips()
{
    auto* tab = ActionContext::getActiveEditTab();

    if (tab == nullptr || tab->getEdit() == nullptr || tab->getSelectionManager() == nullptr)
        return;

    auto& sm = *tab->getSelectionManager();
    auto clips = sm.getSelectedObjectsOf<Clip>();

    if (clips.isEmpty())
        return;

    // Refuses before anything is changed, without a message. Comparing neighbours is enough to
    // prove one common track: if clip 1 matches clip 0 and clip 2 matches clip 1, the three share
    // it.
    for (int i = 0; i < clips.size(); ++i)
        if (clips[i]->isGrouped() || (i > 0 && clips[i]->getTrack() != clips[i - 1]->getTrack()))
            return;

    auto groupID = tab->getEdit()->createNewProjectItemID();

    for (auto* clip : clips)
        if (clip->getGroupID() != groupID)
            clip->setGroupID (groupID);

    // Runs after the IDs are set, because the new group is looked up through one of its clips.
    // When the track is no ClipTrack or returns no group, the selection stays as it was.
    if (auto* track = dynamic_cast<ClipTrack*> (clips.getFirst()->getTrack()))
        if (auto* group = track->getCollectionClip (clips.getFirst()))
            sm.selectOnly (group);
}

void ungroupSelectedClips()
{
    auto* tab = ActionContext::getActiveEditTab();

    if (tab == nullptr || tab->getEdit() == nullptr || tab->getSelectionManager() == nullptr)
        return;

    auto& sm = *tab->getSelectionManager();
    juce::Array<Clip*> clips;

    // Members are gathered into a separate list first, because the groups are reached through the
    // selection, which is cleared next, and their membership changes as the IDs are reset.
    for (auto* group : sm.getSelectedObjectsOf<CollectionClip>())
        if (dynamic_cast<FolderTrack*> (group->getTrack()) == nullptr)
            for (int i = 0; i < group->getNumClips(); ++i)
                if (auto* clip = group->getClip (i))
                    clips.addIfNotAlreadyThere (clip);

    sm.deselectAll();
    tab->getEdit()->startUndoTransactionTimer();

    for (auto* clip : clips)
    {
        if (clip->getGroupID().isValid())
            clip->setGroupID ({});

        sm.addToSelection (clip);
    }
}

//==============================================================================
void pasteLinked()
{
    // With an Edit tab active, the paste stays with that tab: the returns in its branch keep it
    // from reaching the project below, even when nothing was pasted. Without one, the current
    // selection is tried first and then the shown project.
    auto* clipboard = Clipboard::getInstance();

    if (clipboard == nullptr || clipboard->getNumEntries() == 0)
        return;

    if (auto* tab = ActionContext::getActiveEditTab())
    {
        auto* edit = tab->getEdit();
        auto* sm = tab->getSelectionManager();

        if (edit == nullptr)
            return;

        edit->startUndoTransactionTimer();

        if (sm != nullptr && sm->pasteSelected())
            return;

        if (auto* view = tab->getEditViewState())
            edit->paste (*view, { .noDialogs = true, .movePlayheadToEnd = true, .linkToOriginals = true });

        return;
    }

    if (auto* sm = ActionContext::getCurrentSelectionManager())
        if (sm->pasteSelected())
            return;

    if (auto* project = ApplicationServices::get().getShownProject())
        ClipboardCommands::pasteIntoProject (*project);
}

void moveSelectedClipEdgeToCursor (juce::CommandID commandID)
{
    auto* tab = ActionContext::getActiveEditTab();

    if (tab == nullptr || tab->getEditViewState() == nullptr || tab->getSelectionManager() == nullptr)
        return;

    // The command's description text drives the choice. The match is case-sensitive, and text
    // lacking "start" means the end, so rewording a description can change which edge moves.
    const bool start = BuiltInCommandTable::getCommandDescriptionText (commandID).contains ("start");
    ActionContext::restartUndoTimer();
    moveSelectedClips (tab->getSelectionManager()->getSelectedObjects(), *tab->getEditViewState(),
                       start ? ClipMoveMode::startToCursor : ClipMoveMode::endToCursor);
}

void autoCrossfadeSelectedClips()
{
    for (auto* clip : ActionContext::getSelectedAudioClipsInActiveEditTab())
        if (Selectable::isSelectableValid (clip))   // an earlier crossfade's menu may have run
            AudioClipBaseSelectableClass::doAutoCrossfade (*clip);
}

// Changes the stacking of components on screen, then hands the selection on. A clip with no
// overlapping neighbour goes to the back but stays selected.
void moveSelectedClipsToBack()
{
    auto* window = ActionContext::getActiveEditWindow();

    if (window == nullptr)
        return;

    auto& sm = window->getSelectionManager();
    auto& components = window->getTrackStack().getItemComponentManager();

    for (auto* clip : sm.getSelectedObjectsOf<Clip>())
    {
        auto* selected = components.getOrCreateComponentFor (clip, &sm, false);

        if (selected == nullptr || clip->getTrack() == nullptr)
            continue;

        selected->toBack();
        auto onTrack = components.getComponentsForTrack (*clip->getTrack());

        for (int i = onTrack.size(); --i >= 0;)
        {
            auto* other = onTrack.getUnchecked (i);

            // Component coordinates are relative to the parent, so positions can be compared
            // between siblings only. The selected component can be in the list as well and must
            // not match itself.
            if (other == selected || other->getParentComponent() != selected->getParentComponent())
                continue;

            // The 3-pixel margin keeps clips that merely touch from counting. A selected component
            // spanning 100 to 200 overlaps one at 150 to 300 (150 < 197, 300 > 103), but not one
            // at 198 to 300, as 198 < 197 fails.
            if (other->getX() < selected->getRight() - 3 && other->getRight() > selected->getX() + 3)
            {
                sm.deselect (clip);
                sm.addToSelection (&other->getItem());
            }
        }
    }
}

namespace
{
    // Shared body of the clear and delete actions, which differ in closeGap alone. One selected
    // track is enough to choose the track route, and the selected clips are then not passed on.
    void editMarkedRegion (bool closeGap)
    {
        auto* tab = ActionContext::getActiveEditTab();

        if (tab == nullptr || tab->getEditViewState() == nullptr || tab->getSelectionManager() == nullptr)
            return;

        auto& view = *tab->getEditViewState();
        auto& sm = *tab->getSelectionManager();
        view.edit.startUndoTransactionTimer();

        if (sm.getFirstItemOfType<Track>() != nullptr)
            view.edit.deleteRegionOfSelectedTracks (view, true, closeGap);
        else
            editSelectedClipsBetweenMarks (sm, view, closeGap, true);
    }
}

void insertClipsFromSidePanel()
{
    auto* tab = ActionContext::getActiveEditTab();
    auto* window = tab != nullptr ? tab->getStripWindow() : nullptr;
    auto* view = tab != nullptr ? tab->getEditViewState() : nullptr;

    if (window == nullptr || view == nullptr)
        return;

    if (const auto files = window->getSelectedFilesInPanels(); ! files.isEmpty())
        importFilesIntoEdit (*view, files, {});
}

void importAudioOrMidiFile()
{
    if (auto* tab = ActionContext::getActiveEditTab())
    {
        EditTabMainMenu::importIntoEdit (*tab, 1);
        return;
    }

    auto* window = ActionContext::getMainWindow();
    auto* content = window != nullptr ? window->getContent() : nullptr;
    auto* projects = content != nullptr ? content->getProjectTab() : nullptr;

    if (projects == nullptr)
        return;

    // content is non-null here, since projects was obtained through it. The tab is shown even if
    // no project turns out to be selected, in which case nothing is imported.
    content->setCurrentTab (projects);

    if (auto* list = projects->getProjectList())
    {
        if (auto project = list->getSelectedProject())
        {
            ImportResults results;
            importFilesWithChooser (*project, results);
        }
    }
}

void mergeSelectedClips (bool onePerTrack)
{
    auto* view = ActionContext::getActiveEditViewState();
    const auto selected = ActionContext::getCurrentlySelectedObjects();

    if (view == nullptr || selected.isEmpty())
        return;

    // Groups are expanded once here, so both render routes get the same list.
    const auto clips = expandCollectionClips (selected);
    const auto error = onePerTrack ? RenderClips::mergeClipsOnEachTrack (clips, *view)
                                   : RenderClips::render (clips, *view, RenderClips::flattenOrMerge);

    if (error.isNotEmpty())
        GlobalFunctions::showBubbleMessage (error);
}

void clearMarkedRegionOfSelectedClips()             { editMarkedRegion (false); }
void deleteMarkedRegionOfSelectedClipsAndClose()    { editMarkedRegion (true); }

// Sorts the cases by count before type: nothing selected returns silently, two or more items get a
// bubble even if one is an audio clip, and a single item of another type gets its own message.
void launchExternalEditor()
{
    auto selected = ActionContext::getCurrentlySelectedObjects();

    if (selected.isEmpty())
        return;

    if (selected.size() > 1)
    {
        ActionContext::showTranslatedBubble ("This function won't work if more than one item is selected");
        return;
    }

    if (auto* clip = dynamic_cast<AudioClipBase*> (selected.getFirst()))
        ExternalWaveEditor::editClipInExternalWaveEditor (*clip);
    else
        ActionContext::showTranslatedBubble ("No audio clips were selected");
}

// Pairs inputs with tracks by a running index that starts at the first selected audio track, or
// else at the Edit's first one. With 4 tracks, the third selected and 3 audio inputs, index runs
// 2, 3, 4: the inputs go to the third track, the fourth and none.
void assignAllInputsToConsecutiveTracks()
{
    auto* edit = ActionContext::getCurrentEdit();

    if (edit == nullptr)
        return;

    auto tracks = collectAudioTracks (*edit);
    AudioTrack* first = nullptr;

    if (auto* sm = ActionContext::getCurrentSelectionManager())
        first = sm->getFirstItemOfType<AudioTrack>();

    if (first == nullptr)
        first = tracks.getFirst();

    if (first == nullptr)
        return;

    edit->startUndoTransactionTimer();
    int index = tracks.indexOf (first);

    for (auto* input : edit->getAllInputDevices())
    {
        // Skipped before index moves on, so MIDI inputs use up no track and keep the target they
        // have.
        if (input->getInputDevice().isMidi())
            continue;

        input->setTargetTrack (tracks[index], 0);    // past the last track: none
        ++index;
    }
}

void changePluginPreset (int step)
{
    auto* sm = ActionContext::getCurrentSelectionManager();

    if (sm == nullptr)
        return;

    if (auto* plugin = dynamic_cast<VSTPlugin*> (SelectionFilters::getFirstSelectedVSTPlugin (*sm)))
    {
        const int numPrograms = plugin->getNumPrograms();

        // With 8 programs, stepping up from 7 gives 8, which is limited to 7, the last index. A
        // plug-in with fewer than two programs is left alone, there being nothing to step to.
        if (numPrograms > 1)
            plugin->setCurrentProgram (juce::jlimit (0, numPrograms - 1, plugin->getCurrentProgram() + step), true);
    }
}

}
