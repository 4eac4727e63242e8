// The Edit-wide freeze (Edit's freeze-file members): one file per wave output device holding
// every group-frozen track that plays through it.

#include "fervaline_Edit.h"
#include "../export/fervaline_Renderer.h"
#include "../export/fervaline_RendererParameters.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../tracks/fervaline_TrackOutput.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../playback/devices/fervaline_WaveOutputDevice.h"
#include "../../plugins/fervaline_SoloSnapshot.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

// Added once to the longest frozen track of a device, so that what still rings after the last clip
// fits in the file: 60 s of tracks give a file of 65 s.
static constexpr double frozenTrackTailSeconds = 5.0;
static constexpr int frozenTrackItemCategory = 7;

// The shared start of the names of this Edit's freeze files. Writing, listing and parsing all use
// it, so a change here must suit all three, and files made under the old prefix are no longer
// found.
juce::String Edit::getFreezeFilePrefix() const
{
    return "freeze_" + getProjectItemID().toFileNameString() + "_";
}

juce::Array<juce::File> Edit::getFrozenTracksFiles() const
{
    juce::Array<juce::File> files;
    auto folder = getTempDirectory (false);

    // Without the folder the list stays empty, which readFrozenTracksFiles takes as no usable
    // freeze.
    if (folder.isDirectory())
        files = folder.findChildFiles (juce::File::findFiles, false, getFreezeFilePrefix() + "*");

    // The file system gives no fixed order, so sorting makes the result repeatable.
    files.sort();
    return files;
}

static void deleteFreezeFiles (const Edit& edit)
{
    // Through the audio-file layer, which lets go of cached readers first.
    for (auto& f : edit.getFrozenTracksFiles())
        AudioFile (f).deleteFile();
}

//==============================================================================
Edit::ScopedPlaybackSuspension::ScopedPlaybackSuspension (Edit& e)
    : edit (e), wasSuspended (e.playbackRebuildInProgress)
{
    // The flag goes up before the context is freed, and updateFrozenTracks returns at once while
    // it is set. The value it had before is kept in wasSuspended, so scopes can nest.
    edit.playbackRebuildInProgress = true;
    edit.getTransport().freePlaybackContext();
}

Edit::ScopedPlaybackSuspension::~ScopedPlaybackSuspension()
{
    // An inner scope leaves the flag and the context alone; the outermost one, which found the
    // flag off, brings playback back.
    if (wasSuspended)
        return;

    // Lowered before the context is updated, so that code called from there no longer sees a
    // rebuild in progress.
    edit.playbackRebuildInProgress = false;

    if ((edit.getOpenFlags() & noPlayback) == 0)
        edit.getTransport().updatePlaybackContext (false);
}

//==============================================================================
void Edit::updateFrozenTracks()
{
    FERVALINE_CRASH_TRACER

    if (playbackRebuildInProgress)
        return;

    TransportControl::stopAllTransports (true);
    // Declared outside the block because the tracks are dealt with after the suspension and the
    // solo snapshot have ended.
    juce::Array<AudioTrack*> rendered;

    {
        // A file holds what its tracks sound like: a solo elsewhere (even on a frozen track of
        // another device) must not silence it. Playback applies the solos to the file's tracks.
        const SoloSnapshot solos (*this);
        // Declared after the snapshot and so destroyed before it: playback resumes first, then the
        // snapshot ends.
        const ScopedPlaybackSuspension suspension (*this);
        // All the Edit's freeze files go, not just those about to be rendered again, so a device
        // that has lost its last frozen track keeps no stale file.
        deleteFreezeFiles (*this);

        auto& dm = *DeviceManager::getInstance();
        auto tracks = collectAllTracks (*this);

        for (int d = dm.getNumWaveOutputDevices(); --d >= 0;)
        {
            auto* device = dm.getWaveOutputDevice (d);
            juce::BigInteger frozenSet;
            double length = 0.0;

            for (int i = 0; i < tracks.size(); ++i)
                if (auto* at = dynamic_cast<AudioTrack*> (tracks.getUnchecked (i)))
                    if (at->isFrozen (Track::groupFreeze) && at->getOutput().outputsToDevice (device->getName(), true)
                         && ! at->isMuted (true))
                    {
                        // The bit is the index in the list from collectAllTracks, which also
                        // counts tracks that are no audio tracks: frozen tracks at 0 and 2 set
                        // bits 0 and 2. Muted tracks stay out of the file.
                        frozenSet.setBit (i);
                        length = juce::jmax (length, at->getLengthIncludingInputTracks());
                    }

            if (frozenSet.isZero())
                continue;

            // Frozen tracks with no length need no file, but they still join the rendered list
            // below.
            if (length > 0.0)
            {
                length += frozenTrackTailSeconds;
                SelectionManager::deselectAllInManagersOf (*this);

                Renderer::Parameters p;
                p.edit = this;
                p.tracksToRender = frozenSet;
                // One file per device, named by its ID; readFrozenTracksFiles reads the ID back
                // out of the name, so both must keep the same layout.
                p.outputFile = getTempDirectory (true).getChildFile (getFreezeFilePrefix() + device->getDeviceID() + ".freeze");
                p.outputFormat = AudioFileFormatManager::getInstance().getFloatFormat();
                p.bitDepth = 32;
                p.blockSize = dm.getBlockSize();
                p.sampleRate = dm.getSampleRate();
                p.timeRange = { 0.0, length };
                p.antiDenormalNoise = shouldAddAntiDenormalNoise();
                p.itemCategory = frozenTrackItemCategory;

                Renderer::render (TRANS ("Updating frozen tracks for output device \"XDVX\"").replace ("XDVX", device->getName()) + "...", p);

                // With no file to show for the render, the files and the frozen tracks are checked
                // against each other again. Otherwise the audio file manager is told, since the
                // name is the same as in earlier runs and the contents are new.
                if (p.outputFile.getFullPathName().isEmpty() || ! p.outputFile.existsAsFile())
                    readFrozenTracksFiles();
                else
                    AudioFileManager::getInstance().forceFileUpdate (AudioFile (p.outputFile));
            }

            for (int i = 0; i < tracks.size(); ++i)
                if (frozenSet[i])
                    if (auto* at = dynamic_cast<AudioTrack*> (tracks.getUnchecked (i)))
                        rendered.add (at);
        }
    }

    for (auto* at : rendered)
    {
        at->setSolo (false);
        // Changes no value: it makes the listeners of the track's state react as if the height had
        // changed.
        at->state.sendPropertyChangeMessage (IDs::height);
    }

    SelectionManager::refreshAllSelectionManagers();
}

// Keeps the freeze as a whole or drops it as a whole. It stays when there is at least one file,
// each file's device is known (if there is a device manager to ask) and some track is
// group-frozen; otherwise the files are deleted and the audio tracks unfrozen.
void Edit::readFrozenTracksFiles()
{
    auto files = getFrozenTracksFiles();
    bool filesFit = ! files.isEmpty();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
    {
        for (auto& f : files)
        {
            // What stands between the prefix and the next dot is the device ID: a name made of the
            // prefix and "out1.freeze" gives "out1".
            auto id = f.getFileName().fromFirstOccurrenceOf (getFreezeFilePrefix(), false, false)
                                     .upToFirstOccurrenceOf (".", false, false);

            // One file for an unknown device is enough to drop them all.
            if (dm->findOutputDeviceForID (id) == nullptr)
                filesFit = false;
        }
    }

    // Without a device manager (a tool that opens Edits without devices) the devices are not
    // known, and the files are kept for the program that plays them.

    bool anyFrozen = false;

    for (auto* t : collectAllTracks (*this))
        anyFrozen = anyFrozen || t->isFrozen (Track::groupFreeze);

    // Files without a frozen track are as useless as frozen tracks without files, so both must be
    // there.
    if (filesFit && anyFrozen)
        return;

    deleteFreezeFiles (*this);

    for (auto* t : collectAllTracks (*this))
        if (auto* at = dynamic_cast<AudioTrack*> (t))
            if (at->isFrozen (Track::groupFreeze))
            {
                // No undo manager is passed, so undo can't bring back a freeze whose files are
                // gone.
                at->state.setProperty (IDs::frozen, false, nullptr);
                at->markChanged();
            }

    requestGraphRebuild();
}

} // namespace fervaline_engine
