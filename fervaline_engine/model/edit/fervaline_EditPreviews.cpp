// The preview Edits: what auditioning builds instead of touching the Edit the user works on.

#include "fervaline_Edit.h"
#include "fervaline_EditSaver.h"
#include "../view/fervaline_EditViewState.h"
#include "../clips/fervaline_WaveAudioClip.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../tracks/fervaline_TrackOutput.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

namespace
{
    /** Nothing switched off, no load progress, one undo level, and no project: its
        initialisation gives it a single audio track and it has no file. */
    std::unique_ptr<Edit> createPreviewEdit()
    {
        auto edit = std::make_unique<Edit> (0, nullptr, 1, ProjectItemID::createNewID (0));

        // A new Edit's master leaves 3 dB of headroom; a preview plays at its slot's level alone.
        if (auto* master = edit->getMasterVolumeFilter())
            master->setVolumeDb (0.0f);

        return edit;
    }
}

void Edit::setTempDirectory (const juce::File& folder)
{
    saver->setTempDirectory (folder);
}

void Edit::ensureNumberOfAudioTracks (int n)
{
    while (collectAudioTracks (*this).size() < n)
    {
        if (getTransport().isRecording())
            getTransport().stop ({ .canSendMMCStop = true });

        if (insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, getTopLevelTracks().getLast())) == nullptr)
            break;
    }
}

std::unique_ptr<Edit> Edit::createSingleTrackEdit()
{
    FERVALINE_CRASH_TRACER
    auto edit = createPreviewEdit();
    edit->ensureNumberOfAudioTracks (1);

    if (auto* track = collectAudioTracks (*edit).getFirst())
        track->getOutput().setOutputToDefaultDevice (false);

    return edit;
}

std::unique_ptr<Edit> Edit::createEditForPreviewingClip (Clip& source)
{
    FERVALINE_CRASH_TRACER
    auto edit = createPreviewEdit();

    // The copy finds the renders and proxies that belong to the clip.
    edit->setTempDirectory (source.edit.getTempDirectory (false));
    edit->ensureNumberOfAudioTracks (1);
    edit->getTempoSequence().copyFrom (source.edit.getTempoSequence());
    edit->getPitchSequence().copyFrom (source.edit.getPitchSequence());
    edit->setTimecodeFormat (source.edit.getTimecodeFormat());
    edit->isPreviewEdit = true;

    if (auto* track = collectAudioTracks (*edit).getFirst())
    {
        auto* clip = track->insertNewClip (source.getName(), source.type, false, false, source.state.createCopy(),
                                           edit->createNewProjectItemID(), source.getStart(), source.getLength(),
                                           source.getOffset(), source.getSourceID());

        if (clip != nullptr)
        {
            FERVALINE_CRASH_TRACER
            clip->setPosition (source.getStart(), source.getLength(), source.getOffset());
            clip->setLoopRange ({ source.getLoopStart(), source.getLoopStart() + source.getLoopLength() });

            if (clip->isMidi())
                track->getOutput().setOutputToDefaultDevice (true);
        }
    }

    return edit;
}

std::unique_ptr<Edit> Edit::createEditForPreviewingFile (const juce::File& file, Edit* followEdit, bool followTempo,
                                                         bool followPitch, bool* tempoWasMatched)
{
    FERVALINE_CRASH_TRACER
    auto edit = createPreviewEdit();
    edit->ensureNumberOfAudioTracks (1);
    edit->isPreviewEdit = true;

    if (tempoWasMatched != nullptr)
        *tempoWasMatched = false;

    auto* track = collectAudioTracks (*edit).getFirst();

    if (track == nullptr)
        return edit;

    auto type = file.hasFileExtension ("midi;mid") ? TrackItem::Type::midi : TrackItem::Type::wave;
    auto length = AudioFile (file).getLengthInSeconds();

    // A clip over 0 .. 0 would be no clip at all: it is made a second long and placed below.
    auto* clip = track->insertNewClip (type, { 0.0, 1.0 }, nullptr);

    if (clip == nullptr)
        return edit;

    auto* wave = dynamic_cast<WaveAudioClip*> (clip);

    if (wave != nullptr)
        wave->setUsesProxy (false);

    clip->setSourceFile (file, false);

    if (followEdit != nullptr && wave != nullptr)
    {
        if (followTempo || followPitch)
        {
            // Proxies are off here, so the clip stretches while it plays.
            wave->setLoopInfo (LoopInfo (file));
            wave->setUsePreviewNode (true);
            wave->setTimeStretchMode (TimeStretcher::elastiquePro);
        }

        auto* referenceTempo = followEdit->getTempoSequence().getTempoAt (0.01);
        auto* referenceKey = followEdit->getPitchSequence().getPitch (0);

        if (followTempo && referenceTempo != nullptr)
        {
            auto bpm = referenceTempo->getBpm();

            if (auto* firstTempo = edit->getTempoSequence().getTempo (0))
                firstTempo->bpm = bpm;

            edit->setTimecodeFormat (followEdit->getTimecodeFormat());
            auto& loopInfo = wave->getLoopInfo();

            if (length > 0.0 && loopInfo.getNumBeats() > 0.0)
            {
                auto info = AudioFile (file).getInfo();
                length *= loopInfo.getBeatsPerSecond (info.sampleRate, info.lengthInSamples) * 60.0 / bpm;
                wave->setAutoTempo (true);

                if (tempoWasMatched != nullptr)
                    *tempoWasMatched = true;
            }
        }

        if (followPitch)
        {
            if (auto* firstKey = edit->getPitchSequence().getPitch (0); firstKey != nullptr && referenceKey != nullptr)
                firstKey->setPitch (referenceKey->getPitch());

            edit->getPitchSequence().copyFrom (followEdit->getPitchSequence());
            wave->setAutoPitch (wave->getLoopInfo().getRootNote() != -1);
        }
    }

    // Loop playback between the marks repeats the whole file.
    clip->setPosition (0.0, length, 0.0);
    edit->getViewState().setMarkInAndOut (0.0, length);
    return edit;
}

} // namespace fervaline_engine
