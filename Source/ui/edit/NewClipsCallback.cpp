/*
 * Turns dropped project items into Edit clips on one track, in two passes over the entries.
 * addEntry fixes each clip's time range, post defers the work to the message loop, and run first
 * puts its questions about source Edits open in tabs, then inserts the clips. The entries array
 * carries state between the passes: the first fills in selectedTracks and the second reads it.
 * Because the questions may run the message loop, getLiveTrack is consulted both before and after
 * them.
 */
#include "NewClipsCallback.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/model/clips/fervaline_EditClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

using namespace fervaline_engine;

namespace
{
    NewClipsCallback::OpenSource findSourceInTabs (ProjectItemID item)
    {
        if (auto* windows = WindowManager::getInstance())
            if (auto* tab = windows->findEditTabForID (item))
                return { tab->getEdit(), tab->getSelectionManager() };

        return {};
    }

    // Gives 0.0 when the sequence has no first tempo, which run's sourceTempo > 0.0 test takes as
    // nothing to match.
    double getFirstTempo (const Edit& e)
    {
        auto* tempo = e.getTempoSequence().getTempo (0);
        return tempo != nullptr ? tempo->getBpm() : 0.0;
    }
}

//==============================================================================
NewClipsCallback::NewClipsCallback (ClipTrack& t, double time)
    : findOpenSource (findSourceInTabs), track (&t), dropTime (time)
{
}

NewClipsCallback::~NewClipsCallback() = default;

void NewClipsCallback::addEntry (int clipType, ProjectItemID item, double length)
{
    if (! item.isValid())
        return;

    Entry e;
    e.clipType = clipType;
    e.item = item;
    // A negative, infinite or NaN length counts as 0, so the range is empty and run reports the
    // entry instead of inserting it. With a dropTime of 4.0, a length of 2.5 gives 4.0 to 6.5 and
    // a length of -1 gives 4.0 to 4.0.
    e.range = { dropTime, dropTime + juce::jmax (0.0, std::isfinite (length) ? length : 0.0) };
    entries.add (e);
}

ClipTrack* NewClipsCallback::getLiveTrack() const
{
    // The weak reference gives null once the track is deleted and the cast passes null on, so the
    // test below covers both that and a track of another type.
    auto* t = dynamic_cast<ClipTrack*> (track.get());

    // Deleted tracks can live on in the undo history: only one still in its Edit counts.
    if (t == nullptr || t->edit.findTrackForID (t->itemID) != t)
        return nullptr;

    return t;
}

void NewClipsCallback::post (std::unique_ptr<NewClipsCallback> callback)
{
    // callAsync takes a std::function, whose target must be copyable, so a lambda cannot own the
    // callback through a unique_ptr. The shared_ptr deletes it when the last copy of the lambda
    // goes.
    std::shared_ptr<NewClipsCallback> shared (std::move (callback));
    juce::MessageManager::callAsync ([shared] { shared->run(); });
}

void NewClipsCallback::offerToSave (Edit& source)
{
    if (! source.hasChangedSinceSaved())
        return;

    // The name goes in after translation, so a translated sentence can place it anywhere.
    auto text = TRANS ("The source edit XYYX has not been saved.").replace ("XYYX", source.getName().quoted())
                  + "\n\n" + TRANS ("Do you want to save it now?");

    // Declining only leaves the source unsaved; run carries on with its entry either way.
    if (ApplicationServices::get().showOkCancelBox (TRANS ("Save Source Edit?"), text, TRANS ("Save"), TRANS ("Cancel")))
        source.save (true, true, false, false);
}

void NewClipsCallback::run()
{
    auto* clipTrack = getLiveTrack();

    if (clipTrack == nullptr)
        return;

    auto& edit = clipTrack->edit;
    bool anySelected = false;

    for (auto& e : entries)
    {
        // An entry whose source is not open skips the save question and has no track selection,
        // but the second pass still tries to make its clip.
        auto open = findOpenSource != nullptr ? findOpenSource (e.item) : OpenSource();

        if (open.edit == nullptr)
            continue;

        offerToSave (*open.edit);

        // Ids are kept rather than Track pointers, so the list does not depend on the source's
        // tracks staying alive while the menu is open.
        if (open.selection != nullptr)
            for (auto* t : open.selection->getSelectedObjectsOf<Track>())
                e.selectedTracks.add (t->itemID);

        anySelected = anySelected || ! e.selectedTracks.isEmpty();
    }

    // This default stands when no menu is shown.
    int choice = enableAllTracks;

    if (anySelected)
    {
        MenuModel m;
        m.addItem (enableAllTracks, TRANS ("Enable all tracks"));
        m.addItem (enableOnlySelectedTracks, TRANS ("Enable only selected tracks"));
        choice = ApplicationServices::get().runMenu (m);

        // A result of 0 is neither choice and ends the run before any clip is made; sources
        // already saved above stay saved.
        if (choice == 0)
            return;
    }

    // The menu or the save question may have run the message loop: the track may be gone.
    clipTrack = getLiveTrack();

    if (clipTrack == nullptr)
        return;

    auto project = edit.findOwningProject();
    juce::StringArray errors;
    bool askedAboutTempo = false;

    for (auto& e : entries)
    {
        if (e.range.isEmpty())
        {
            errors.addIfNotAlreadyThere (TRANS ("The source Edit was empty"));
            continue;
        }

        // Without an owning project the item is null too, so each non-empty entry then reports the
        // same-project message, which the list keeps once.
        auto item = project != nullptr ? project->getProjectItemForID (e.item) : nullptr;

        if (item == nullptr)
        {
            errors.addIfNotAlreadyThere (TRANS ("You can only create Edit clips from Edits in the same project"));
            continue;
        }

        // An Edit clip of this Edit, or of an Edit that holds it, would play itself for ever.
        if (auto reason = EditClip::checkSourceForEdit (e.item, edit.getProjectItemID()); reason.isNotEmpty())
        {
            errors.addIfNotAlreadyThere (reason);
            continue;
        }

        auto* clip = clipTrack->insertNewClip (item->getName(), (TrackItem::Type) e.clipType, false, false, {},
                                               edit.createNewProjectItemID(), e.range.getStart(), e.range.getLength(),
                                               0.0, e.item);

        auto* editClip = dynamic_cast<EditClip*> (clip);

        // The clip type comes from the caller, so the result may be null or another kind of clip;
        // the tempo and track steps are then passed over without an error.
        if (editClip == nullptr)
            continue;

        // Only the first Edit clip made can raise the tempo question. The flag is set before the
        // source is looked up, so later entries do not ask even if this source is not open.
        if (! askedAboutTempo)
        {
            askedAboutTempo = true;
            // Looked up again rather than kept from the first pass, since the tab may have closed
            // during the questions.
            auto open = findOpenSource != nullptr ? findOpenSource (e.item) : OpenSource();

            if (open.edit != nullptr)
            {
                auto sourceTempo = getFirstTempo (*open.edit);
                auto* ownTempo = edit.getTempoSequence().getTempo (0);

                // The box comes last in the condition, so it appears only for a real difference:
                // 120 against 121 asks, 120 against 120.0000001 does not.
                if (ownTempo != nullptr && sourceTempo > 0.0 && std::abs (sourceTempo - ownTempo->getBpm()) > 1.0e-6
                     && ApplicationServices::get().showOkCancelBox (TRANS ("Match Tempo?"),
                                                                    TRANS ("Do you want to set this Edit's tempo to match the source of the new clip?"),
                                                                    TRANS ("Yes"), TRANS ("No")))
                    ownTempo->setBpm (sourceTempo);
            }
        }

        // One choice serves all entries, so a source in which nothing was selected keeps all its
        // tracks.
        if (choice == enableOnlySelectedTracks && ! e.selectedTracks.isEmpty())
            editClip->setTracksToRender (e.selectedTracks);
    }

    if (! errors.isEmpty())
        ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Failed to create Edit clip"),
                                                   TRANS ("Failed to create Edit clip") + "\n\n" + errors.joinIntoString ("\n\n"));
}
