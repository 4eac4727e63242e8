/*
 * Turns the input blocks of a wave device into live monitoring, a recorded file and finally clips
 * in the Edit. prepareToRecord opens a take and installs it as recordingContext; acceptInputBuffer
 * then copies each block into scratch, applies the gain and passes it to the meter, the
 * retrospective ring, the live nodes and the take. Stopping only detaches the writer, and
 * applyLastRecordingToEdit or abortRecording later closes the file. Two spin locks divide the
 * shared state: contextLock guards the take and nodeLock the list of live nodes.
 * applyRetrospectiveRecord is a separate path that builds a clip from the ring without any take.
 */
#include "fervaline_WaveInputDeviceInstance.h"
#include "fervaline_WaveInputDevice.h"
#include "fervaline_RetrospectiveInputRing.h"
#include "fervaline_DiskSpaceCheckTask.h"
#include "fervaline_DeviceManager.h"
#include "fervaline_UnfinishedRecordings.h"
#include "../fervaline_EditPlaybackContext.h"
#include "../fervaline_TransportControl.h"
#include "../fervaline_LevelMeasurer.h"
#include "../../audio_files/fervaline_AudioFileWriter.h"
#include "../../audio_files/fervaline_RecordingThumbnailManager.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../audio_files/fervaline_AudioFileFormatManager.h"
#include "../../audio_files/fervaline_AudioFileUtils.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/view/fervaline_EditViewState.h"
#include "../../model/tracks/fervaline_AudioTrack.h"
#include "../../model/clips/fervaline_Clip.h"
#include "../../model/clips/fervaline_WaveAudioClip.h"
#include "../../project/fervaline_Project.h"
#include "../../project/fervaline_ProjectItem.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_LevelHelpers.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    // Stands in for "no end" in a record range: 48 hours after the punch-in, so range tests need
    // no special case for an open take.
    constexpr double openEndedRecordSeconds = 172800.0;
    constexpr int recordingItemCategory = 2;

    // How much of a take a kill may cost: its writer brings the header up to date this often.
    constexpr double maxSecondsBetweenHeaderUpdates = 0.5;

    // The messages carry a fixed token for the name, so a translation can put it anywhere in the
    // sentence.
    juce::String replaceDeviceName (const juce::String& text, const WaveInputDevice& d)
    {
        return text.replace ("XZZX", d.getName());
    }

    // Gives -1 when there is no device manager or no open device. getNumRecordedChannels reads a
    // negative count as "no upper limit", not as "no inputs".
    int getNumDeviceInputs()
    {
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            if (auto* device = dm->getAudioDeviceManager().getCurrentAudioDevice())
                return device->getActiveInputChannels().countNumberOfSetBits();

        return -1;
    }

    double getDeviceSampleRate() noexcept
    {
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            return dm->getSampleRate();

        return 44100.0;
    }

    // May give null, for which both clip-building paths test before they use the item's ID.
    ProjectItem::Ptr createRecordingItem (Project& project, const juce::File& file, const juce::String& name)
    {
        return project.createNewItem (file, "wave", name, {}, recordingItemCategory, true);
    }

    // Writes the edit time of the file's first sample, counted in samples, into the file as two
    // 32-bit halves. At 48000 Hz a time of 2 s gives 96000 in the low half and 0 in the high one;
    // the high half is first needed after about 24.8 hours. A negative time is stored as 0, since
    // the field is unsigned. The file manager is told afterwards, because the file has changed on
    // disk.
    void stampTimeReference (const juce::File& file, double clipStartMinusOffset, double sampleRate)
    {
        const auto samples = (juce::uint64) juce::jmax ((juce::int64) 0, (juce::int64) std::llround (clipStartMinusOffset * sampleRate));
        AudioFileUtils::setBWAVStartSamplePosition (file, (juce::uint32) (samples & 0xffffffffu), (juce::uint32) (samples >> 32));
        AudioFileManager::getInstance().forceFileUpdate (AudioFile (file));
    }

    void selectClip (SelectionManager* sm, Clip* clip)
    {
        if (sm != nullptr && clip != nullptr)
        {
            sm->selectOnly (clip);
            sm->revealSelection();
        }
    }

    /** A loop recording becomes one take per loop: the second and later loops are copied into
        "_take_k" files with " #k" items (added to the lists), and the recording keeps the first
        loop. A last section under 0.1 s makes no take. */
    void splitLoopRecording (Project& project, ProjectItem& first, const juce::File& file, double loopLength,
                             double fileLength, juce::ReferenceCountedArray<ProjectItem>& takes,
                             juce::Array<juce::File>& recordedFiles)
    {
        auto& afm = AudioFileManager::getInstance();
        const AudioFile recording (file);
        const auto baseName = file.getFileNameWithoutExtension();

        auto takesFailed = []
        {
            ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Recording"),
                                                       TRANS ("Couldn't create audio files for multiple takes"));
        };

        // Take numbers start at 2 because the recording itself becomes take 1. The later loops
        // have to be copied out before the trim below, which cuts them off the recording.
        for (int k = 2; loopLength > 0.0; ++k)
        {
            // With 4 s loops and a 10 s file, k = 2 gives 4 to 8 and k = 3 gives 8 to 10. For k =
            // 4 the end would lie before the start, which juce::Range turns into an empty range,
            // so the length test ends the loop.
            const juce::Range<double> section (loopLength * (k - 1), juce::jmin (fileLength, loopLength * k));

            if (section.getLength() < 0.1)
                break;

            auto takeFile = file.getSiblingFile (baseName + "_take_" + juce::String (k) + file.getFileExtension())
                                .getNonexistentSibling (false);
            afm.releaseFile (recording);

            if (AudioFileUtils::copySectionToNewFile (file, takeFile, section.getStart(), section.getEnd()) < 0)
            {
                takesFailed();
                break;
            }

            if (auto takeItem = createRecordingItem (project, takeFile, baseName + " #" + juce::String (k)))
            {
                takes.add (takeItem);
                recordedFiles.add (takeFile);
            }
        }

        // The first loop is written to a new file beside the recording, so the recording stays
        // whole until the shortened copy is complete.
        auto trimmed = file.getNonexistentSibling (false);

        if (loopLength > 0.0 && AudioFileUtils::copySectionToNewFile (file, trimmed, 0.0, loopLength) > 0)
        {
            afm.releaseFile (recording);

            // One rename over the recording (moveFileTo would delete it first); on failure the
            // whole recording stays, untrimmed.
            if (! trimmed.replaceFileIn (file))
            {
                logError ("Couldn't trim the recording " + file.getFullPathName());
                trimmed.deleteFile();
            }

            // The recording may now have a new length, so the file manager's information is
            // refreshed before the project item reads the length from it.
            afm.forceFileUpdate (recording);
            first.updateLengthFromFile();
        }
        else
        {
            trimmed.deleteFile();
            takesFailed();
        }
    }
}

//==============================================================================
/** One take: its file and writer, the ranges it records and the start adjustment still to
    apply. Owned by the instance; the audio thread reads and updates it under the main lock. */
struct WaveInputDeviceInstance::RecordingContext
{
    RecordingContext (TransportControl& transport, WaveInputRecordingThread& t, const juce::File& f)
        : file (f), thread (t), share (transport, t)
    {
    }

    ~RecordingContext()
    {
        // Whichever way a context goes, including an early return or exception in prepareToRecord,
        // its file is finished. Without this, blocks could still be queued for a writer that is
        // going away.
        finishFile();
    }

    /** Closes the writer, whether the take still runs or was stopped. */
    void finishFile()
    {
        // Both writers are exchanged for null as they are taken, so a second call, such as the
        // destructor's after applyLastRecordingToEdit, finds nothing left to do.
        closeFileWriter (takeWriter());
        closeFileWriter (std::exchange (stoppedWriter, nullptr));
    }

    /** Waits for the recording thread to finish the writer's blocks, then finishes the file. */
    void closeFileWriter (AudioFileWriter::Ptr w)
    {
        if (w != nullptr)
        {
            // The order matters: the queued blocks must reach the writer before it closes, and the
            // file leaves the unfinished list only once it is closed, so an interruption before
            // that point still leaves it listed.
            thread.waitForWriterToFinish (*w);
            w->closeForWriting();
            UnfinishedRecordings::remove (w->getFile().getFile());
        }
    }

    // Leaves the context without a writer, which is how queueBlock knows that the take accepts no
    // more blocks.
    AudioFileWriter::Ptr takeWriter()       { return std::exchange (writer, nullptr); }

    juce::File file;
    double sampleRate = 44100.0;
    juce::Range<double> recordRange, punchRange;
    bool triggered = false, firstBlock = true, punchInOut = false;
    int adjustSamples = 0, numChannels = 1;
    AudioFileWriter::Ptr writer;
    AudioFileWriter::Ptr stoppedWriter;     // no longer fed; finished when the take is applied
    RecordingThumbnailManager::Thumbnail::Ptr thumbnail;    // the live waveform, fed by the writers
    std::unique_ptr<DiskSpaceCheckTask> diskSpaceCheck;
    WaveInputRecordingThread& thread;
    WaveInputRecordingThread::Share share;
};

//==============================================================================
WaveInputDeviceInstance::WaveInputDeviceInstance (WaveInputDevice& d, EditPlaybackContext& c)
    : InputDeviceInstance (d, c), waveInput (d)
{
    // Sized for the open device, so that the first monitored block does not allocate.
    const auto blockSize = DeviceManager::getInstanceWithoutCreating() != nullptr
                             ? DeviceManager::getInstanceWithoutCreating()->getBlockSize() : 128;
    scratch.setSize (2, juce::jmax (128, blockSize));
    liveNodes.ensureStorageAllocated (4);
    waveInput.addInstance (this);
}

// Cuts the links in order: first the device stops delivering blocks, then the nodes are detached,
// and the take is closed last, when no input can reach it. An unapplied take keeps its file but
// makes no clip.
WaveInputDeviceInstance::~WaveInputDeviceInstance()
{
    waveInput.removeInstance (this);

    if (auto* ring = waveInput.getRetrospectiveRing())
        ring->eraseEditPosition (getEdit().getProjectItemID());

    {
        const juce::SpinLock::ScopedLockType sl (nodeLock);
        liveNodes.clear();
    }

    // Nodes belong to the playback graph and may outlive this instance. With a null owner their
    // destructor and their prepare and release calls no longer reach back here.
    for (auto* node : madeNodes)
        node->owner = nullptr;

    // The context is destroyed after takeRecordingContext has released the lock, as closing the
    // file waits for the recording thread.
    takeRecordingContext().reset();
}

//==============================================================================
bool WaveInputDeviceInstance::isLivePlayEnabled() const
{
    return waveInput.isEndToEndEnabled() && isRecordingEnabled() && InputDeviceInstance::isLivePlayEnabled();
}

// Asks the base class's isLivePlayEnabled, not the override above, so an input can record with its
// end-to-end monitoring switched off.
bool WaveInputDeviceInstance::isRecordingActive() const
{
    return waveInput.getRecordMode() != WaveInputDevice::dontRecord && isRecordingEnabled()
            && InputDeviceInstance::isLivePlayEnabled();
}

// Existing track material is silenced only while a punch take in replace mode is between its
// markers. insidePunchRange is brought up to date by each block that handleBlockForRecording sees,
// so the answer changes at block boundaries.
bool WaveInputDeviceInstance::shouldTrackContentsBeMuted() const
{
    const juce::SpinLock::ScopedLockType sl (contextLock);

    return recordingContext != nullptr && recordingContext->punchInOut && insidePunchRange
            && waveInput.getRecordMode() == WaveInputDevice::replace;
}

bool WaveInputDeviceInstance::isRecording() const
{
    const juce::SpinLock::ScopedLockType sl (contextLock);
    return recordingContext != nullptr;
}

juce::File WaveInputDeviceInstance::getRecordingFile() const
{
    const juce::SpinLock::ScopedLockType sl (contextLock);
    return recordingContext != nullptr ? recordingContext->file : juce::File();
}

// During a take this is the start of its record range, which moves to the triggering block when a
// trigger level is in use. The lock is let go before the transport is asked.
double WaveInputDeviceInstance::getPunchInTime() const
{
    {
        const juce::SpinLock::ScopedLockType sl (contextLock);

        if (recordingContext != nullptr)
            return recordingContext->recordRange.getStart();
    }

    return getEdit().getTransport().getPosition();
}

double WaveInputDeviceInstance::getPunchInPosition() const
{
    return getContext().getPlayHead().getPosition();
}

// Moves the take out under the lock and leaves null behind, so the audio thread sees either a
// whole take or none. The caller then closes or destroys it without holding the spin lock.
std::unique_ptr<WaveInputDeviceInstance::RecordingContext> WaveInputDeviceInstance::takeRecordingContext()
{
    const juce::SpinLock::ScopedLockType sl (contextLock);
    return std::move (recordingContext);
}

//==============================================================================
int WaveInputDeviceInstance::getNumRecordedChannels (const WaveInputDevice& d, int numDeviceInputs) noexcept
{
    // A track's input is always recorded in stereo, whatever the sound card offers.
    if (d.isTrackDevice())
        return 2;

    auto exists = [numDeviceInputs] (int channel) { return channel >= 0 && (numDeviceInputs < 0 || channel < numDeviceInputs); };
    const auto n = (exists (d.getLeftChannel()) ? 1 : 0) + (exists (d.getRightChannel()) ? 1 : 0);
    // A channel the device lacks is not counted: channels 2 and 3 on a device with 3 inputs give
    // 1. The result never falls below 1, as a writer needs a channel.
    return juce::jmax (1, n);
}

// Takes the lowest free number, ignoring case, so gaps are filled: with 1 and 3 in use the next
// name gets 2. A track that is not a ClipTrack has no clips to compare and gets number 1.
juce::String WaveInputDeviceInstance::getNewClipName (Track& track)
{
    const auto* clipTrack = dynamic_cast<const ClipTrack*> (&track);

    for (int n = 1;; ++n)
    {
        auto name = track.getName() + " " + TRANS ("Recording") + " " + juce::String (n);
        bool used = false;

        if (clipTrack != nullptr)
            for (auto* c : clipTrack->getClips())
                used = used || c->getName().equalsIgnoreCase (name);

        if (! used)
            return name;
    }
}

juce::Result WaveInputDeviceInstance::chooseRecordingFile (const WaveInputDevice& d, const Edit& edit,
                                                           Track* targetTrack, juce::File& result)
{
    juce::File file;

    juce::String extension;

    if (auto* format = d.getRecordFormat())
        extension = format->getFileExtensions()[0];

    // Counts up until the name is free. This ends because the mask expansion puts the take number
    // into the name even when the mask has no %take% token, so each pass tries a different file.
    for (int take = 1;; ++take)
    {
        file = WaveInputDevice::expandRecordingFilename (&edit, d.getFilenamePattern(), targetTrack, take);

        if (file == juce::File())
            return juce::Result::fail (TRANS ("Couldn't record!"));

        // Appended, not swapped in: the Edit's or track's name may hold a dot.
        if (extension.isNotEmpty() && ! file.hasFileExtension (extension))
            file = file.getSiblingFile (file.getFileName() + extension);

        if (! file.exists())
            break;
    }

    auto dir = file.getParentDirectory();

    if (! dir.createDirectory())
    {
        logError ("Record fail: can't create parent directory: " + dir.getFullPathName());
        return juce::Result::fail (TRANS ("The directory\nXZZX\ndoesn't exist").replace ("XZZX", dir.getFullPathName()));
    }

    if (! dir.hasWriteAccess())
    {
        logError ("Record fail: directory is read-only: " + dir.getFullPathName());
        return juce::Result::fail (TRANS ("The directory\nXZZX\n doesn't have write-access").replace ("XZZX", dir.getFullPathName()));
    }

    // The loop stopped at a name that did not exist, so this applies only if such a file has
    // appeared since then.
    if (file.exists() && ! AudioFile (file).deleteFile())
    {
        logError ("Record fail: can't overwrite file: " + file.getFullPathName());
        return juce::Result::fail (TRANS ("Can't overwrite the existing file:") + "\n" + file.getFullPathName());
    }

    result = file;
    return juce::Result::ok();
}

//==============================================================================
juce::String WaveInputDeviceInstance::prepareToRecord (double startTime, double punchInTime, double sampleRate,
                                                       int blockSizeSamples, bool isLivePunch)
{
    // A failure in here is the user's error text, never a quiet success: the context would
    // otherwise believe the take ready.
    try
    {
        // Grows scratch ahead of the take. The last argument keeps memory already allocated, so
        // acceptInputBuffer can set its size for each block without allocating while blocks stay
        // within this size.
        scratch.setSize (2, juce::jmax (blockSizeSamples, scratch.getNumSamples()), false, false, true);

        // An earlier take that was never applied is closed here, before a new file is chosen. Its
        // audio stays on disk but is not added to the Edit.
        if (auto old = takeRecordingContext())
            old.reset();

        auto& edit = getEdit();
        auto project = edit.findOwningProject();

        if (project == nullptr || project->isReadOnly())
            return TRANS ("The current project is read-only, so new clips can't be recorded into it!");

        auto* format = AudioFileFormatManager::getInstance().getNamedFormat (waveInput.getRecordFormatName());
        juce::File file;
        auto chosen = chooseRecordingFile (waveInput, edit, findTargetTrack(), file);

        if (chosen.failed())
            return chosen.getErrorMessage();

        auto rc = std::make_unique<RecordingContext> (edit.getTransport(), *WaveInputRecordingThread::getInstance(), file);
        rc->sampleRate = sampleRate;
        rc->numChannels = getNumRecordedChannels (waveInput, getNumDeviceInputs());

        // A provisional time reference, taken from the start time. applyLastRecordingToEdit
        // overwrites it when the clip's final position is known.
        auto metadata = AudioFileUtils::createBroadcastWaveMetadata (std::llround (startTime * sampleRate));
        rc->writer = new AudioFileWriter (AudioFile (file), format, rc->numChannels, sampleRate,
                                          waveInput.getBitDepth(), metadata, 0);

        if (! rc->writer->isOpen())
        {
            logError ("Record fail: couldn't write to file: " + file.getFullPathName());
            return TRANS ("Couldn't record!") + "\n\n" + TRANS ("Couldn't create the file: XZZX").replace ("XZZX", file.getFullPathName());
        }

        // A take killed mid-way keeps all but its last half second, and is mended at the next start.
        rc->writer->setFramesBetweenFlushes ((int) std::ceil (sampleRate * maxSecondsBetweenHeaderUpdates));
        // Listed only after the writer has opened, so a take that failed to open leaves no entry.
        // closeFileWriter removes it again.
        UnfinishedRecordings::add (file);

        const auto adjustSeconds = waveInput.getRecordAdjustmentSeconds();
        auto end = punchInTime + openEndedRecordSeconds;
        rc->firstBlock = true;
        insidePunchRange = false;
        // A positive value is the number of input samples to drop from the front, a negative one
        // the silence to add there. 10 ms at 48000 Hz gives 480. The first recorded block corrects
        // it further.
        rc->adjustSamples = (int) std::lround (adjustSeconds * sampleRate);

        // A live punch ignores the markers and the loop: it records from the given punch-in time
        // with the open end.
        if (! isLivePunch)
        {
            auto& viewState = getContext().getEditViewState();
            auto& playHead = getContext().getPlayHead();
            // The markers may be stored in either order, so they are sorted before use.
            const auto markIn = juce::jmin (viewState.markIn.get(), viewState.markOut.get());
            const auto markOut = juce::jmax (viewState.markIn.get(), viewState.markOut.get());
            rc->punchInOut = edit.recordPunchInOut.get();

            if (rc->punchInOut)
            {
                // Recording starts up to half a second before the in marker, but never before the
                // requested time. With markers at 4 and 8 and a start at 2, the file begins at 3.5
                // while the punch range begins at 4.
                punchInTime = juce::jmax (markIn - 0.5, punchInTime);
                const auto rangeStart = juce::jmax (markIn, punchInTime);

                // With a count-in and a loop that begins after the in marker, the take starts at
                // the loop instead. rangeStart is already fixed by then and is not changed.
                if (edit.getNumCountInBeats() > 0 && playHead.getLoopTimes().getStart() > markIn)
                    punchInTime = playHead.getLoopTimes().getStart();

                // Starting later than half a second before the out marker means that marker is
                // ignored. With it at 8, a start at 7.6 gives an open-ended take.
                if (markOut - 0.5 > startTime)
                {
                    // Runs past the out marker because the adjustment takes samples off the front,
                    // plus 0.8 s to spare: marker 8 and an adjustment of 0.01 s give 8.81. The
                    // surplus is cut from the clip when the take is applied.
                    end = markOut + adjustSeconds + 0.8;
                    rc->punchRange = { rangeStart, markOut };
                }
                else
                {
                    rc->punchRange = { rangeStart, end };
                }
            }
            else if (playHead.isLooping())
            {
                // The file must begin at the loop start, because splitLoopRecording cuts it at
                // whole multiples of the loop length. If playback starts inside the loop, the
                // first block is preceded by silence to fill the difference.
                punchInTime = playHead.getLoopTimes().getStart();
            }
        }

        rc->recordRange = { punchInTime, juce::jmax (punchInTime, end) };
        // A threshold of -50 dB or lower means there is no trigger, and the take counts as
        // triggered from the beginning.
        rc->triggered = waveInput.getTriggerDb() <= -50.0f;

        if (GlobalFunctions::getWaveformsVisible())
        {
            // Fed from the recording thread as the writer writes: the audio thread only queues.
            rc->thumbnail = RecordingThumbnailManager::getInstance()->getThumbnailFor (file);
            rc->thumbnail->reset (rc->numChannels, sampleRate);
            rc->thumbnail->startTime = punchInTime;
            rc->writer->setLiveReceiver (&rc->thumbnail->thumbnail);
        }

        // Room in the thread's spares for a start padded with silence (queued at once) and for
        // two seconds of this take, so that a disk thread held up by a busy machine does not
        // make the audio thread drop blocks before the spares grow.
        const auto padding = juce::jmax (0, -rc->adjustSamples) + blockSizeSamples;
        const auto twoSeconds = (int) (2.0 * sampleRate);
        // Must be sized before the context is installed, since from then on the audio thread may
        // read it. It stays all zero; longer padding is queued in several pieces.
        silence.setSize (rc->numChannels, juce::jmax (blockSizeSamples, 4096), false, false, true);
        silence.clear();
        rc->thread.reserveSpareBlocks (rc->thread.getNumSpareBlocks()
                                         + (padding + twoSeconds) / WaveInputRecordingThread::blockFrames + 1);

        rc->diskSpaceCheck = std::make_unique<DiskSpaceCheckTask> (file);

        {
            // The last step, because the audio thread can use the take as soon as the lock is
            // released. The member is null at this point, so rc comes back empty and no file is
            // closed under the lock.
            const juce::SpinLock::ScopedLockType sl (contextLock);
            std::swap (recordingContext, rc);
        }

        // An empty string is the success result; any other text is shown as the reason for the
        // failure.
        return {};
    }
    catch (const std::exception& e)
    {
        logError ("Record fail: " + juce::String (e.what()));
        return TRANS ("Couldn't record!") + "\n\n" + juce::String (e.what());
    }
    catch (...)
    {
        logError ("Record fail: unknown failure while preparing");
        return TRANS ("Couldn't record!");
    }
}

// The take is already in place from prepareToRecord. Which block is written first is decided by
// its record range and trigger, not by this call.
void WaveInputDeviceInstance::startRecording()
{
    // Recording begins with the next block acceptInputBuffer receives.
    const juce::SpinLock::ScopedLockType sl (nodeLock);
}

void WaveInputDeviceInstance::stop()
{
    {
        const juce::SpinLock::ScopedLockType sl (nodeLock);
    }

    // The take ends at this block; the file is finished when it is applied or aborted. So
    // every input of a context stops at the same block instead of each waiting for the disk
    // thread in turn while the others go on recording.
    const juce::SpinLock::ScopedLockType sl (contextLock);

    // The context itself stays, so isRecording remains true until the take is applied or aborted.
    // The null test makes a second stop harmless to the first: it cannot replace stoppedWriter
    // with null.
    if (recordingContext != nullptr && recordingContext->writer != nullptr)
        recordingContext->stoppedWriter = recordingContext->takeWriter();
}

// The writer has to be closed before the file is deleted, as some platforms refuse to delete an
// open file.
void WaveInputDeviceInstance::abortRecording()
{
    if (auto rc = takeRecordingContext())
    {
        rc->finishFile();
        AudioFile (rc->file).deleteFile();
    }
}

// Returns false when there is no take. The start is copied out first so that contextLock is not
// held while the play head's lock is taken or the context is called.
bool WaveInputDeviceInstance::stopRecording()
{
    double start = 0.0;

    {
        const juce::SpinLock::ScopedLockType sl (contextLock);

        if (recordingContext == nullptr)
            return false;

        start = recordingContext->recordRange.getStart();
    }

    auto& playHead = getContext().getPlayHead();
    double end = 0.0;

    {
        const juce::ScopedLock sl (playHead.getLock());
        // Unlooped time is used because a loop recording lasts for several passes; a position
        // wrapped into the loop would give too short a range.
        end = playHead.streamTimeToUnloopedEditTime (playHead.getCurrentStreamTime());
    }

    // The end is kept at or after the start, for instance when the user stops before the punch-in
    // was reached, which yields an empty range.
    getContext().stopRecording (*this, { start, juce::jmax (start, end) }, false);
    return true;
}

//==============================================================================
void WaveInputDeviceInstance::acceptInputBuffer (const float* const* inputs, int numInputChannels, int numSamples,
                                                 LevelMeasurer* meter, RetrospectiveInputRing* ring,
                                                 bool addToRetrospective, double streamTime) noexcept
{
    if (numSamples <= 0 || inputs == nullptr)
        return;

    auto valid = [numInputChannels, inputs] (int ch) { return ch >= 0 && ch < numInputChannels && inputs[ch] != nullptr; };

    int left = waveInput.getLeftChannel(), right = waveInput.getRightChannel();

    if (waveInput.isTrackDevice())
    {
        // A track's input has no device channel numbers, so it uses the first two channels it is
        // handed.
        left = 0;
        right = 1;
    }

    // If only the right channel is present it takes the left's place and the input becomes mono:
    // with channels 2 and 3 and no data for 2, left becomes 3 and right -1.
    if (! valid (left))
        left = std::exchange (right, -1);

    if (! valid (right))
        right = -1;

    // With neither channel present the block is ignored altogether: no metering, no monitoring and
    // nothing for the take.
    if (! valid (left))
        return;

    // A take gets as many channels as its writer was opened with, whatever this block holds.
    int numChannels = right >= 0 ? 2 : 1;

    {
        // Only the channel count is read here. The lock is released again so that the gain, meter
        // and ring work does not hold up the message thread.
        const juce::SpinLock::ScopedLockType sl (contextLock);

        if (recordingContext != nullptr)
            numChannels = recordingContext->numChannels;
    }

    scratch.setSize (numChannels, numSamples, false, false, true);
    scratch.copyFrom (0, 0, inputs[left], numSamples);

    // A stereo take that gets a single channel receives it on both sides.
    if (numChannels > 1)
        scratch.copyFrom (1, 0, inputs[right >= 0 ? right : left], numSamples);

    // Gain is applied to scratch before anything reads it, so the meter, ring, monitoring and take
    // all get the same level, and the trigger compares the level after gain. Within 0.01 dB of
    // zero the multiplication is skipped.
    const auto gainDb = waveInput.getGainDb();

    if (gainDb < -0.01f || gainDb > 0.01f)
        scratch.applyGain (juce::Decibels::decibelsToGain (gainDb));

    if (meter != nullptr)
        meter->processBuffer (scratch, 0, numSamples);

    if (ring != nullptr)
    {
        // The ring is shared by the device's instances, so only the one told to do so adds the
        // block; otherwise it would be stored several times. Each instance still notes its own
        // Edit's position below.
        if (addToRetrospective)
        {
            ring->syncToDevice (getDeviceSampleRate(), numChannels);
            ring->addBlock (streamTime, scratch, numSamples);
        }

        updateRetrospectivePosition (*ring, numSamples, streamTime);
    }

    {
        const juce::SpinLock::ScopedLockType sl (nodeLock);

        for (auto* node : liveNodes)
            node->addBlock (scratch, numSamples);
    }

    // Held for the whole call, so the message thread cannot take the context away between two
    // queued pieces. nodeLock has been released by now, and the two locks are never held together
    // here.
    const juce::SpinLock::ScopedLockType sl (contextLock);

    if (recordingContext != nullptr)
        handleBlockForRecording (*recordingContext, numSamples, streamTime);
}

// Notes how the ring's audio relates to this Edit's timeline, for applyRetrospectiveRecord. While
// the play head moves, the latest edit time is stored; while it stands still, that time is kept
// and the seconds since then add up, about 0.0107 s for a block of 512 at 48000 Hz.
void WaveInputDeviceInstance::updateRetrospectivePosition (RetrospectiveInputRing& ring, int numSamples, double streamTime) noexcept
{
    if (auto* position = ring.getEditPosition (getEdit().getProjectItemID()))
    {
        auto& playHead = getContext().getPlayHead();

        if (playHead.getSpeed() == 0.0)
        {
            const auto rate = ring.getSampleRate() > 0.0 ? ring.getSampleRate() : getDeviceSampleRate();
            position->secondsSinceStop = position->secondsSinceStop.load() + numSamples / rate;
        }
        else
        {
            position->secondsSinceStop = 0.0;
            position->lastEditTime = playHead.streamTimeToEditTime (streamTime);
        }
    }
}

void WaveInputDeviceInstance::handleBlockForRecording (RecordingContext& rc, int numSamples, double streamTime) noexcept
{
    // Loop passes must not fold back onto earlier times, or the range tests below would treat the
    // second pass like the first.
    const auto t = getContext().getPlayHead().streamTimeToUnloopedEditTime (streamTime);
    const auto blockEnd = t + numSamples / rc.sampleRate;

    // Updated before the early returns, so the muting in shouldTrackContentsBeMuted follows the
    // markers even while nothing is written. A block that merely touches either end of the range
    // does not count as inside.
    insidePunchRange = rc.punchRange.getEnd() > t && blockEnd > rc.punchRange.getStart();

    if (! (t < rc.recordRange.getEnd() && blockEnd > rc.recordRange.getStart()))
        return;

    if (! rc.triggered)
    {
        // The loudest sample of the whole block decides, and silence counts as -100 dB. A level
        // exactly at the threshold does not trigger; once triggered, the block is kept from its
        // beginning.
        const auto peak = scratch.getMagnitude (0, numSamples);
        const auto level = peak > 0.0f ? juce::Decibels::gainToDecibels (peak, -100.0f) : -100.0f;

        if (level <= waveInput.getTriggerDb())
            return;

        rc.triggered = true;
        // The start moves to this block, so the clip lands where the sound began and the
        // first-block correction below comes out as zero.
        rc.recordRange = { t, juce::jmax (t, rc.recordRange.getEnd()) };

        if (rc.thumbnail != nullptr)
            rc.thumbnail->startTime = t;
    }

    if (rc.firstBlock)
    {
        rc.firstBlock = false;
        // Lines up the file with the record start, once per take. At 48000 Hz and no adjustment, a
        // start at 10.0 and a first block at 10.01 give -480, so 480 samples of silence; a first
        // block at 9.995 gives 240, so 240 samples are dropped.
        rc.adjustSamples -= (int) std::lround (rc.sampleRate * (t - rc.recordRange.getStart()));
    }

    auto& a = rc.adjustSamples;

    if (a < 0)
    {
        // The silence stands for the time between the record start and this block, which
        // follows it: both are queued, so no input is lost.
        for (auto remaining = -a; remaining > 0;)
        {
            // With 4096 samples of silence available, a padding of 10000 is queued as 4096, 4096
            // and 1808.
            const auto n = juce::jmin (remaining, silence.getNumSamples());
            queueBlock (rc, silence, 0, n);
            remaining -= n;
        }

        a = 0;
        queueBlock (rc, scratch, 0, numSamples);
    }
    else if (a == 0)
    {
        queueBlock (rc, scratch, 0, numSamples);
    }
    else if (a < numSamples)
    {
        // The last part of the samples to drop ends inside this block. With 224 left and blocks of
        // 256, 32 samples are queued from position 224, and later blocks go in whole.
        queueBlock (rc, scratch, a, numSamples - a);
        a = 0;
    }
    else
    {
        // The whole block is dropped and the rest carried over: 480 to drop with blocks of 256
        // leaves 224 for the next one.
        a -= numSamples;
    }
}

// Does nothing once stop has taken the writer, even though the context is still installed and
// blocks keep arriving.
void WaveInputDeviceInstance::queueBlock (RecordingContext& rc, const juce::AudioBuffer<float>& buffer,
                                          int start, int numSamples) noexcept
{
    if (rc.writer != nullptr && numSamples > 0)
        rc.thread.addBlockToRecord (*rc.writer, buffer, start, numSamples);
}

//==============================================================================
void WaveInputDeviceInstance::applyLastRecordingToEdit (juce::Range<double> recordedRange, bool isLooping,
                                                        juce::Range<double> loopRange, bool discardRecordings,
                                                        SelectionManager* selection)
{
    // Taking the context ends the take for good, so a second call returns without making another
    // clip.
    auto rc = takeRecordingContext();

    if (rc == nullptr)
        return;

    // The file must be complete and closed before its length is read, and the file manager
    // refreshed, as the length decides everything that follows.
    rc->finishFile();

    auto& afm = AudioFileManager::getInstance();
    AudioFile recording (rc->file);
    afm.forceFileUpdate (recording);

    if (rc->file == juce::File() || rc->file.isDirectory() || rc->file.getSize() <= 0
         || recording.getLengthInSeconds() <= 0.00001)
        return;

    juce::Array<juce::File> recordedFiles;
    recordedFiles.add (rc->file);
    auto* track = findTargetTrack();
    auto& edit = getEdit();

    if (discardRecordings || track == nullptr)
    {
        recording.deleteFile();
        return;
    }

    const auto fileLength = recording.getLengthInSeconds();
    const auto recordedLength = juce::jmin (recordedRange.getLength(), fileLength);

    // Too short to become a clip, so the file is deleted and the user told why. The trigger is
    // checked first, because an untriggered take queues nothing wherever the markers are.
    if (recordedLength <= 0.01)
    {
        juce::String message;

        if (! rc->triggered)
            message = TRANS ("The device \"XZZX\" \nnever reached the trigger threshold set for recording (THRX).")
                        .replace ("THRX", gainToDecibelString (juce::Decibels::decibelsToGain (waveInput.getTriggerDb(), -96.0f)));
        else if (edit.recordPunchInOut.get() && rc->recordRange.getStart() >= recordedRange.getEnd())
            message = TRANS ("The device \"XZZX\" \nnever got as far as the punch-in marker, so didn't start recording!");
        else
            message = TRANS ("The device \"XZZX\" \nrecorded a zero-length file which won't be added to the edit");

        GlobalFunctions::showBubbleMessage (replaceDeviceName (message, waveInput));
        recording.deleteFile();
        return;
    }

    auto project = edit.findOwningProject();
    ProjectItem::Ptr item;

    if (project != nullptr)
        item = createRecordingItem (*project, rc->file, rc->file.getFileNameWithoutExtension());

    // The recording is not deleted here: the audio stays on disk although the Edit gets no clip.
    if (item == nullptr)
    {
        GlobalFunctions::showBubbleMessage (project != nullptr && project->isReadOnly()
                                              ? TRANS ("Couldn't add the new recording to the project, because the project is read-only")
                                              : TRANS ("Couldn't add the new recording to the project!"));
        return;
    }

    edit.startUndoTransactionTimer();
    auto endTime = rc->recordRange.getStart() + recordedLength;
    juce::ReferenceCountedArray<ProjectItem> takes;

    if (isLooping)
    {
        takes.add (item);
        splitLoopRecording (*project, *item, rc->file, loopRange.getLength(), fileLength, takes, recordedFiles);
    }

    const auto markIn = loopRange.getStart(), markOut = loopRange.getEnd();
    const bool punch = edit.recordPunchInOut.get();

    // The clip ends at the range's end but lasts at least half a second. Recorded from 3.5 for 5.3
    // s with the out marker at 8, the end moves from 8.8 to 8.
    if (punch || isLooping)
        endTime = juce::jmax (rc->recordRange.getStart() + 0.5, juce::jmin (endTime, markOut));

    const auto clipName = getNewClipName (*track);
    const bool replace = waveInput.getRecordMode() == WaveInputDevice::replace;
    Clip* clip = nullptr;

    if (replace && punch)
    {
        // The insertion covers only the time from the marker to the end, without the lead-in. With
        // markers 4 and 8 and a file from 3.5, the clip goes in at 4 with length 4; its start is
        // then set to 3.5, where the file begins, and the punch step further down brings it to 4
        // again.
        clip = track->insertNewClip (clipName, TrackItem::Type::wave, true, false, {}, edit.createNewProjectItemID(),
                                     markIn, endTime - markIn, 0.0, item->getID());

        if (clip != nullptr)
            clip->setStart (rc->recordRange.getStart(), false, false);
    }
    else
    {
        clip = track->insertNewClip (clipName, TrackItem::Type::wave, replace, false, {}, edit.createNewProjectItemID(),
                                     rc->recordRange.getStart(), endTime - rc->recordRange.getStart(), 0.0, item->getID());
    }

    edit.startUndoTransactionTimer();

    if (clip == nullptr)
    {
        logError ("Couldn't insert new clip after recording: " + juce::String (rc->recordRange.getStart()) + " "
                    + juce::String (rc->recordRange.getStart()) + " " + juce::String (endTime) + " "
                    + juce::String (waveInput.getRecordAdjustmentSeconds()) + " " + juce::String (fileLength));
        GlobalFunctions::showBubbleMessage (TRANS ("Couldn't add the new recording to the project!"));
        return;
    }

    if (punch)
    {
        // Hides the lead-in and the tail behind the markers; the file keeps both.
        if (markIn > clip->getStart())
            clip->setStart (markIn, true, false);

        // The end is pulled in only when the clip starts more than 0.1 s before the out marker, so
        // it cannot shrink to almost nothing.
        if (clip->getEnd() > markOut && clip->getStart() < markOut - 0.1)
            clip->setEnd (markOut, true);
    }

    // Done after the trimming, when start and offset are final. Start minus offset is where the
    // file's first sample lies: start 4 and offset 0.5 give 3.5. All takes of a loop recording get
    // the same time, since they lie on top of each other.
    for (auto& f : recordedFiles)
        stampTimeReference (f, clip->getStart() - clip->getOffset(), rc->sampleRate);

    selectClip (selection, clip);

    // The list begins with the recording itself, so the first loop is take 1 and the copies follow
    // in order.
    if (auto* waveClip = dynamic_cast<WaveAudioClip*> (clip); waveClip != nullptr && isLooping)
        for (auto* take : takes)
            waveClip->appendTake (take->getID());
}

//==============================================================================
bool WaveInputDeviceInstance::applyRetrospectiveRecord (SelectionManager* selection)
{
    auto* track = findTargetTrack();
    auto* ring = waveInput.getRetrospectiveRing();

    // Without a target track, a ring or stored audio there is nothing to do. A track input has no
    // ring and always ends here.
    if (track == nullptr || ring == nullptr || ring->getNumStoredSamples() <= 0)
        return false;

    auto& edit = getEdit();
    auto* format = AudioFileFormatManager::getInstance().getNamedFormat (waveInput.getRecordFormatName());
    juce::File file;

    if (chooseRecordingFile (waveInput, edit, track, file).failed())
        return false;

    const auto numChannels = juce::jmax (1, ring->getNumChannels());
    const auto sampleRate = ring->getSampleRate();

    {
        // The block limits the writer's life: the file has to be finished before its length is
        // read below.
        AudioFileWriter writer (AudioFile (file), format, numChannels, sampleRate, waveInput.getBitDepth(), {}, 0);

        if (! writer.isOpen())
            return false;

        // appendBuffer flushes every 288000 frames, as the recording thread's writes do.
        juce::AudioBuffer<float> block (numChannels, 1000);

        // Reading empties the ring, which is what ends the loop. The audio therefore moves to the
        // file and cannot be fetched a second time. Blocks that arrive meanwhile are written as
        // well.
        while (auto stored = ring->getNumStoredSamples())
        {
            const auto n = juce::jmin (1000, stored);

            if (! ring->read (block, 0, n) || ! writer.appendBuffer (block, n))
                return false;
        }

        writer.closeForWriting();
    }

    auto project = edit.findOwningProject();

    if (project == nullptr)
        return false;

    auto item = createRecordingItem (*project, file, file.getFileNameWithoutExtension());

    if (item == nullptr)
        return false;

    edit.startUndoTransactionTimer();

    const auto clipName = getNewClipName (*track);
    const auto fileLength = AudioFile (file).getLengthInSeconds();
    auto& playHead = getContext().getPlayHead();
    auto* position = ring->getEditPosition (edit.getProjectItemID());
    const bool moving = playHead.isPlaying();
    double start = 0.0;

    // The timeline position is known while playing, or for up to 20 seconds after a stop if an
    // edit time was noted. Otherwise the clip is placed by the play head alone.
    if (moving || (position != nullptr && position->lastEditTime.load() >= 0.0 && position->secondsSinceStop.load() < 20.0))
    {
        const auto blockMs = DeviceManager::getInstanceWithoutCreating() != nullptr
                               ? DeviceManager::getInstanceWithoutCreating()->getBlockSizeMs() : 0.0;
        // A block's stream time marks its beginning, so one block length is added to reach the end
        // of the stored audio, and the record adjustment is taken off.
        const auto latency = blockMs / 1000.0 - waveInput.getRecordAdjustmentSeconds();

        if (moving)
        {
            // Counts back from the newest audio. Last block at 20, 8 s of file, 10 ms blocks and
            // an adjustment of 2 ms give 20 - 8 + 0.008 = 12.008.
            start = playHead.streamTimeToEditTime (ring->getLastStreamTime()) - fileLength + latency;
        }
        else
        {
            // The ring went on filling after the stop, so that time is added: stopped at 20, 3 s
            // ago, with 8 s of file, the clip starts at 15 plus the latency.
            start = position->lastEditTime.load() + position->secondsSinceStop.load() - fileLength + latency;
            // Marks the noted time as used, so another call while still stopped goes by the play
            // head instead.
            position->lastEditTime = -1.0;
        }
    }
    else
    {
        const auto pos = playHead.getPosition();
        // From 5 s onwards the clip ends at the play head: position 30 with 8 s of file starts at
        // 22. Nearer the beginning it starts at the play head.
        start = pos >= 5.0 ? pos - fileLength : juce::jmax (pos, 0.0);
    }

    double length = fileLength, offset = 0.0;

    // A clip cannot begin before zero, so the part before it is skipped through the offset. With a
    // start of -2 and 8 s of file, the clip starts at 0 with length 6 and offset 2.
    if (start < 0.0)
    {
        length = fileLength + start;
        offset = -start;
        start = 0.0;
    }

    auto* clip = track->insertNewClip (clipName, TrackItem::Type::wave, false, false, {}, edit.createNewProjectItemID(),
                                       start, length, offset, item->getID());

    if (clip == nullptr)
        return false;

    stampTimeReference (file, clip->getStart() - clip->getOffset(), sampleRate);
    selectClip (selection, clip);
    return true;
}

//==============================================================================
AudioNode* WaveInputDeviceInstance::createInputAudioNode()
{
    // The caller gets the node, and madeNodes keeps only a plain pointer so that the destructor
    // can clear the node's owner. The node takes itself off the list when it is deleted first.
    auto* node = new InputAudioNode (*this);
    madeNodes.add (node);
    return node;
}

void WaveInputDeviceInstance::addLiveNode (InputAudioNode* node)
{
    liveNodes.ensureStorageAllocated (liveNodes.size() + 1);
    const juce::SpinLock::ScopedLockType sl (nodeLock);
    // A node prepared twice must not be listed twice, or it would queue every block two times.
    liveNodes.addIfNotAlreadyThere (node);
}

void WaveInputDeviceInstance::removeLiveNode (InputAudioNode* node)
{
    // The audio thread holds this lock while it feeds the nodes, so after this returns it is no
    // longer inside the node's addBlock and will not call it again.
    const juce::SpinLock::ScopedLockType sl (nodeLock);
    liveNodes.removeAllInstancesOf (node);
}

//==============================================================================
WaveInputDeviceInstance::InputAudioNode::InputAudioNode (WaveInputDeviceInstance& o)
    : owner (&o),
      numChannels (o.waveInput.isTrackDevice() || o.waveInput.isStereoPair() ? 2 : 1),
      fedDuringRenders (o.waveInput.isTrackDevice()),
      fifo (numChannels, 512)
{
    fifo.clear();
}

WaveInputDeviceInstance::InputAudioNode::~InputAudioNode()
{
    // The owner is null when the instance was deleted first; then there is no list left to leave.
    if (owner != nullptr)
    {
        owner->removeLiveNode (this);
        owner->madeNodes.removeAllInstancesOf (this);
    }
}

void WaveInputDeviceInstance::InputAudioNode::getNodeProperties (NodeProperties& props)
{
    const auto channels = numChannels;
    props.hasAudio = true;
    props.numberOfChannels = juce::jmax (props.numberOfChannels, channels);

    if (fifo.getNumChannels() != channels)
    {
        const juce::SpinLock::ScopedLockType sl (fifoLock);
        fifo.setSize (channels, 512);
        numValid = 0;
    }
}

void WaveInputDeviceInstance::InputAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    {
        const juce::SpinLock::ScopedLockType sl (fifoLock);
        numValid = 0;
    }

    lastRenderMs = getMillisecondCounter();

    // Room for eight blocks, 4096 samples for blocks of 512. It is allocated and cleared outside
    // the lock and only swapped in under it, so the audio thread does not wait for the allocation.
    juce::AudioBuffer<float> newFifo (numChannels, 8 * juce::jmax (1, info.blockSizeSamples));
    newFifo.clear();

    {
        const juce::SpinLock::ScopedLockType sl (fifoLock);
        std::swap (fifo, newFifo);
    }

    // Joins the live list last, so the first block it receives finds the new fifo.
    if (owner != nullptr)
        owner->addLiveNode (this);
}

void WaveInputDeviceInstance::InputAudioNode::releaseResources()
{
    if (owner != nullptr)
        owner->removeLiveNode (this);
}

void WaveInputDeviceInstance::InputAudioNode::addBlock (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    const juce::SpinLock::ScopedLockType sl (fifoLock);
    const auto size = fifo.getNumSamples();
    auto offset = 0;

    // For a sound-card input each new block replaces whatever was not rendered, which keeps
    // monitoring close to the input. A track's input arrives while the graph renders, so its
    // blocks have to queue up.
    if (! fedDuringRenders)
        numValid = 0;

    if (numSamples > size)
    {
        // A block larger than the fifo keeps only its newest samples: 5000 into 4096 skips the
        // first 904.
        offset = numSamples - size;
        numSamples = size;
        numValid = 0;
    }
    else if (size - numSamples < numValid)
    {
        // When the block does not fit behind the waiting samples, those are dropped in favour of
        // the new ones. With 4096 in size and 3900 waiting, a block of 512 starts again at zero.
        numValid = 0;
    }

    for (int ch = 0; ch < fifo.getNumChannels(); ++ch)
    {
        // A block with fewer channels than the fifo repeats its last channel, so mono input fills
        // both sides.
        if (block.hasBeenCleared() || block.getNumChannels() == 0)
            fifo.clear (ch, numValid, numSamples);
        else
            fifo.copyFrom (ch, numValid, block, juce::jmin (ch, block.getNumChannels() - 1), offset, numSamples);
    }

    numValid += numSamples;
}

void WaveInputDeviceInstance::InputAudioNode::renderAdding (const NodeRenderContext& rc)
{
    const auto now = getMillisecondCounter();

    // After a pause in rendering the waiting samples are old, and playing them would be heard as a
    // late burst, so they are thrown away.
    if (now - lastRenderMs > staleAfterMs)
    {
        const juce::SpinLock::ScopedLockType sl (fifoLock);
        numValid = 0;
    }

    lastRenderMs = now;

    if (rc.destBuffer == nullptr)
        return;

    const juce::SpinLock::ScopedLockType sl (fifoLock);
    // If fewer samples are waiting than the block needs, only those are added and the rest of the
    // destination is left as it was.
    const auto n = juce::jmin (numValid, rc.bufferNumSamples);
    const auto fifoChannels = fifo.getNumChannels();

    for (int c = 0; c < juce::jmin (2, rc.destBuffer->getNumChannels()); ++c)
        rc.destBuffer->addFrom (c, rc.bufferStartSample, fifo, juce::jmin (c, fifoChannels - 1), 0, n);

    const auto remaining = numValid - n;

    // A backlog larger than what was just played is discarded, so that the monitoring delay cannot
    // build up. Rendering 512 of 1536 drops the other 1024, while rendering 512 of 1024 keeps 512
    // for the next block.
    if (remaining > n)
    {
        numValid = 0;
        return;
    }

    // What remains moves to the front, because rendering reads from position 0 and addBlock
    // appends at numValid.
    for (int c = 0; c < fifoChannels; ++c)
    {
        auto* data = fifo.getWritePointer (c);
        std::memmove (data, data + n, (size_t) remaining * sizeof (float));
    }

    numValid = remaining;
}

} // namespace fervaline_engine
