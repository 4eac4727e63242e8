/*
 * Plays an audio or MIDI file by wrapping it in a temporary Edit, whose transport and view state
 * the other methods steer and query. loadFile builds that Edit and starts it; unloadFile takes it
 * down, and the destructor and each new load go through it. PreviewManager keeps the list of
 * synced Edits, so that a later preview can follow one already playing. Listeners hear of changes
 * through change messages.
 */
#include "FilePreviewPlayer.h"
#include "PreviewManager.h"
#include "PreviewVolume.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_SharedLevelMeasurer.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    // Read afresh on each call, so the answer may differ between a play and the stop that follows
    // it.
    bool arePreviewsSynced()
    {
        return (bool) GlobalFunctions::getUserSetting (SettingKeys::loopPreviewsSynced);
    }

    bool canMakeAPreviewOf (const juce::File& file)
    {
        // MIDI files are accepted by extension alone, as AudioFile is asked only about the others.
        return file.existsAsFile() && (file.hasFileExtension ("midi;mid") || AudioFile (file).isValid());
    }
}

FilePreviewPlayer::FilePreviewPlayer()
{
    if (auto* manager = PreviewManager::getInstance())
        manager->addPlayer (*this);
}

FilePreviewPlayer::~FilePreviewPlayer()
{
    unloadFile();

    // Never brings a manager back that shut-down has deleted.
    if (auto* manager = PreviewManager::getInstanceWithoutCreating())
        manager->removePlayer (*this);
}

//==============================================================================
void FilePreviewPlayer::loadFile (const juce::File& file, bool loop, Edit* editToMatch, int previewSlot)
{
    // Comes before the check, so a file that cannot be previewed still ends the previous preview
    // and leaves the player empty.
    unloadFile();

    if (! canMakeAPreviewOf (file))
        return;

    SharedLevelMeasurer::Ptr measurer;

    if (editToMatch != nullptr)
    {
        // Taken from the caller's Edit before editToMatch may be pointed at another preview below,
        // so the levels stay shared with the caller's Edit.
        measurer = editToMatch->getSharedLevelMeasurer();

        if (measurer == nullptr)
        {
            measurer = new SharedLevelMeasurer();
            editToMatch->setSharedLevelMeasurer (measurer);
        }
    }

    // A preview started while another plays in step follows that one, not the caller's Edit.
    const bool synced = arePreviewsSynced();
    bool matchedAgainstPreview = false;
    auto* manager = PreviewManager::getInstance();

    // Without an Edit to match, the preview follows no other one either.
    if (synced && editToMatch != nullptr && manager != nullptr)
    {
        if (auto* reference = manager->getSyncReference())
        {
            editToMatch = reference;
            matchedAgainstPreview = true;
        }
    }

    const int mode = GlobalFunctions::getUserSetting (SettingKeys::loopPreviewMode);
    // Mode 1 matches tempo, 2 pitch and 3 both; any other value matches neither.
    const bool matchTempo = mode == 1 || mode == 3;
    const bool matchPitch = mode == 2 || mode == 3;
    bool tempoMatched = false;

    previewEdit = Edit::createEditForPreviewingFile (file, editToMatch, matchTempo, matchPitch, &tempoMatched);

    if (previewEdit == nullptr)
        return;

    viewState = &previewEdit->getViewState();
    transport = &previewEdit->getTransport();
    insertPreviewVolumeFilter (*previewEdit, previewSlot);

    if (measurer != nullptr)
        previewEdit->setSharedLevelMeasurer (measurer);

    currentFile = file;
    sendChangeMessage();

    previewEdit->performPendingGraphRebuild();
    transport->updatePlaybackContext (false);
    viewState->setLoopPlayback (loop);

    if (synced)
    {
        // Joins the other Edit only if the tempo was really matched and that Edit is running;
        // otherwise the preview starts on its own.
        if (tempoMatched && editToMatch != nullptr && editToMatch->getTransport().isPlaying())
            transport->syncToEdit (editToMatch, matchedAgainstPreview);

        // Added only after getSyncReference was asked above, so the new Edit cannot be offered as
        // its own reference.
        if (manager != nullptr)
            manager->addSyncedEdit (*previewEdit);
    }

    play();
}

void FilePreviewPlayer::unloadFile()
{
    const bool wasLoaded = previewEdit != nullptr;

    if (wasLoaded)
    {
        // Done whatever the sync setting says: stop removes the Edit only while syncing is on, and
        // it may have been switched off since the Edit was added.
        if (auto* manager = PreviewManager::getInstanceWithoutCreating())
            manager->removeSyncedEdit (*previewEdit);

        stop();
        transport->freePlaybackContext();
        // Both point into the Edit, so they are cleared before it is destroyed.
        viewState = nullptr;
        transport = nullptr;
        previewEdit = nullptr;
    }

    currentFile = juce::File();

    if (wasLoaded)
        sendChangeMessage();
}

//==============================================================================
void FilePreviewPlayer::play()
{
    if (transport == nullptr)
        return;

    transport->play (false);
    sendChangeMessage();

    // stop takes the Edit off the synced list, so playing again puts it back. The contains test
    // avoids a second entry right after loadFile has added it.
    if (arePreviewsSynced())
        if (auto* manager = PreviewManager::getInstance(); manager != nullptr && ! manager->getSyncedEdits().contains (previewEdit.get()))
            manager->addSyncedEdit (*previewEdit);
}

void FilePreviewPlayer::stop()
{
    if (transport == nullptr)
        return;

    transport->stop (TransportControl::StopOptions {});
    sendChangeMessage();

    if (arePreviewsSynced())
        if (auto* manager = PreviewManager::getInstanceWithoutCreating())
            manager->removeSyncedEdit (*previewEdit);
}

void FilePreviewPlayer::setPosition (double seconds)
{
    if (transport == nullptr)
        return;

    transport->setCurrentPosition (seconds, false, false);
    sendChangeMessage();
}

void FilePreviewPlayer::setPositionAsProportion (double proportion)
{
    // With a loop end of 8 seconds, 0.25 goes to 2 seconds and 1.5 is capped to 8.
    if (previewEdit != nullptr)
        setPosition (juce::jmin (proportion, 1.0) * getLoopEnd());
}

void FilePreviewPlayer::setLooping (bool shouldLoop)
{
    if (viewState == nullptr || transport == nullptr)
        return;

    viewState->setLoopPlayback (shouldLoop);

    // Looping may be switched on when the position is already past the end; playback is then
    // started again and the Edit is listed as synced if it is missing.
    if (shouldLoop && transport->getPosition() > getLoopEnd())
    {
        transport->play (false);

        if (arePreviewsSynced())
            if (auto* manager = PreviewManager::getInstance(); manager != nullptr && ! manager->getSyncedEdits().contains (previewEdit.get()))
                manager->addSyncedEdit (*previewEdit);
    }
}

void FilePreviewPlayer::setUserDragging (bool isDragging)
{
    if (transport != nullptr)
        transport->setUserDragging (isDragging);
}

//==============================================================================
double FilePreviewPlayer::getLoopEnd() const
{
    // Either mark may be the later one: marks at 4 and 0 give 4, the same as 0 and 4.
    return viewState != nullptr ? juce::jmax (viewState->markIn.get(), viewState->markOut.get()) : 0.0;
}

double FilePreviewPlayer::getProportion() const
{
    auto loopEnd = getLoopEnd();

    // Also keeps a zero loop end out of the division below.
    if (transport == nullptr || loopEnd <= 0.0)
        return 0.0;

    // Position 3 of 4 seconds gives 0.75; a position beyond the end stays at 1.
    return juce::jlimit (0.0, 1.0, transport->getPosition() / loopEnd);
}

double FilePreviewPlayer::getPosition() const
{
    return transport != nullptr ? transport->getPosition() : 0.0;
}

bool FilePreviewPlayer::isPlaying() const
{
    return transport != nullptr && transport->isPlaying();
}

bool FilePreviewPlayer::isLooping() const
{
    return viewState != nullptr && viewState->loopPlayback.get();
}
