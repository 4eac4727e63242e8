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
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/WindowManager.h"
#include "../../misc/WebAccess.h"

#include <fervaline_engine/model/automation/fervaline_AutomationRecordManager.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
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

    if (base.isEmpty())
        return {};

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

void stopPreviews()
{
    // The side panels that preview files are not built yet; the file previews are the services'.
    if (ActionContext::getCurrentEditTabOfMainWindow() != nullptr)
        ApplicationServices::get().stopAllFilePreviews();
}

//==============================================================================
void duplicate()
{
    if (auto* sm = ActionContext::getCurrentSelectionManager())
    {
        ActionContext::restartUndoTimer();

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
    // A drag in progress owns the selection; the clip panels that delete source files are not
    // built yet.
    if (ApplicationServices::get().isMouseButtonDown())
        return;
}

void quickCopyAndPasteProjectItems()
{
    if (ActionContext::getActiveEditTab() == nullptr)
        ActionContext::showTranslatedBubble ("This function only works if there's an edit currently open");
}

namespace
{
    template <typename Getter, typename Setter>
    void setSelectedTracksToOppositeOfFirst (Getter&& get, Setter&& set)
    {
        auto tracks = ActionContext::getSelectedTracksInActiveEditTab();

        if (tracks.isEmpty())
            return;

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

    for (auto* group : sm.getSelectedObjectsOf<CollectionClip>())
        for (int i = 0; i < group->getNumClips(); ++i)
            if (auto* clip = group->getClip (i))
                clips.addIfNotAlreadyThere (clip);

    int numMuted = 0;

    for (auto* clip : clips)
        numMuted += clip->isMuted() ? 1 : 0;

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

        if (n > 0)
            clip->setCurrentTake (((clip->getCurrentTake() + step) % n + n) % n);
    }
}

void changePitchSemitones (int step)
{
    for (auto* clip : ActionContext::getSelectedAudioClipsInActiveEditTab())
    {
        if (clip->getAutoPitch())
        {
            clip->setTransposeSemiTones (clip->getTransposeSemitones (false) + step);
            continue;
        }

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

    for (int i = 0; i < clips.size(); ++i)
        if (clips[i]->isGrouped() || (i > 0 && clips[i]->getTrack() != clips[i - 1]->getTrack()))
            return;

    auto groupID = tab->getEdit()->createNewProjectItemID();

    for (auto* clip : clips)
        if (clip->getGroupID() != groupID)
            clip->setGroupID (groupID);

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

}
