/*
 * Calls the host-side function tables that an ARA plug-in uses, directly and with no plug-in
 * between. The tests fetch a static interface, turn a host object (memory block, stream, Edit,
 * view state or clip wrapper) into an opaque ref, and call through the table as the plug-in would.
 * Content and audio readers follow a fixed order of create, query, destroy, and the test has to
 * destroy those it was given. The archive and assertion tests need no Edit; the others work on the
 * one the fixture opens.
 */
#include "../../model/clips/fervaline_WaveClipTestSupport.h"

#include <fervaline_engine/plugins/ARA/fervaline_ARAWrapperFunctions.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

using namespace fervaline_engine;
using namespace fervaline_engine::ARA;

namespace
{
    using fervaline_test::LogCapture;

    /** An Edit of one audio track whose clips play a sox-made tone, as the plug-in sees it. */
    class ARAHostFunctionsTest  : public fervaline_test::WaveClipTest {};

    // The first argument of the calls through these tables is the controller's host ref. It is
    // passed as null here, so the functions have to find their object from the reader, context or
    // source ref alone.
    const auto& archiving()     { return ArchivingFunctions::getInterface(); }
    const auto& content()       { return MusicalContextWrapper::getInterface(); }
}

//==============================================================================
// The plug-in reads an archive up to its very end, never a byte past it; it writes over or
// right after what it wrote, never leaving a gap.
TEST (ARAArchivingFunctions, ReadsAndWritesStayWithinTheArchive)
{
    // Six bytes, so positions 0 to 6 are valid, and 6 only together with a length of 0.
    juce::MemoryBlock block ("abcdef", 6);
    auto reader = ArchivingFunctions::toReaderRef (&block);
    ARAByte buffer[8] = {};

    EXPECT_EQ (archiving().getArchiveSize (nullptr, reader), 6u);
    EXPECT_EQ (archiving().getArchiveSize (nullptr, nullptr), 0u);

    // Position and length are unsigned, so a negative value cannot be told from a huge one.
    struct ReadCase { ARASize position, length; bool ok; };

    // 4 + 2 ends exactly at 6 and passes, while 4 + 3 would need a seventh byte. Position 7 fails
    // even with nothing to read. In the last case the length is the largest ARASize, so 1 + length
    // wraps round to 0; a bounds check written as a plain sum would accept it.
    for (auto c : { ReadCase { 0, 6, true }, { 4, 2, true }, { 6, 0, true }, { 4, 3, false }, { 7, 0, false },
                    { 1, (ARASize) -1, false } })
    {
        SCOPED_TRACE (juce::String ((int) c.position) + " + " + juce::String ((juce::int64) c.length));
        EXPECT_EQ (archiving().readBytesFromArchive (nullptr, reader, c.position, c.length, buffer) != 0, c.ok);
    }

    // The archive position does not offset the destination: bytes 4 and 5 land at the start of the
    // buffer.
    EXPECT_EQ (archiving().readBytesFromArchive (nullptr, reader, 4, 2, buffer), kARATrue);
    EXPECT_EQ (std::string ((const char*) buffer, 2), "ef");
    // Without an archive even an empty read fails, whereas an empty read at the end of a real one
    // succeeds above.
    EXPECT_EQ (archiving().readBytesFromArchive (nullptr, nullptr, 0, 0, buffer), kARAFalse);

    juce::MemoryOutputStream stream;
    auto writer = ArchivingFunctions::toWriterRef (&stream);
    // strlen leaves out the terminating null, so the stream holds just the visible text and its
    // length can be counted from the literals.
    auto write = [&] (ARASize position, const char* text)
    {
        return archiving().writeBytesToArchive (nullptr, writer, position, std::strlen (text), (const ARAByte*) text) != 0;
    };

    EXPECT_TRUE (write (0, "hello"));
    EXPECT_TRUE (write (5, " world")) << "at the end: appends";
    // Overwriting the first byte must leave the length at 11. The next two writes depend on that:
    // 12 would leave a gap and is refused, 11 appends.
    EXPECT_TRUE (write (0, "J"));
    EXPECT_FALSE (write (12, "!")) << "one past the end";
    EXPECT_TRUE (write (11, "!"));
    EXPECT_EQ (stream.toString(), "Jello world!");
    EXPECT_FALSE (archiving().writeBytesToArchive (nullptr, nullptr, 0, 1, (const ARAByte*) "x"));

    // Any other stream is asked to move there and write.
    auto file = juce::File::createTempFile ("ara");
    {
        // The inner scope closes the stream, which flushes it, before the file is read back below.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        auto fileWriter = ArchivingFunctions::toWriterRef (&out);
        EXPECT_TRUE (archiving().writeBytesToArchive (nullptr, fileWriter, 0, 3, (const ARAByte*) "abc"));
        // The stream stands at 3 after the first write, so this one passes only if it seeks back
        // to 1 and leaves the "c" after it alone.
        EXPECT_TRUE (archiving().writeBytesToArchive (nullptr, fileWriter, 1, 1, (const ARAByte*) "X"));
    }
    EXPECT_EQ (file.loadFileAsString(), "aXc");
    file.deleteFile();
}

TEST (ARAAssertFunction, LogsTheCategoryAndTheDiagnosis)
{
    struct Case { ARAAssertCategory category; const char* text; };

    // The named categories run from 0 downwards; 7 is outside them and has to fall back to a
    // placeholder text rather than index past a table.
    for (auto c : { Case { 0, "Unspecified" }, { -1, "Invalid Argument" }, { -2, "Invalid State" },
                    { -3, "Invalid Thread" }, { 7, "(Unknown)" } })
    {
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy the
        // check.
        LogCapture log;
        araAssertFunction (c.category, nullptr, "bad ref");
        EXPECT_TRUE (log.contains (juce::String ("*** ERROR: ARA assertion -> \"") + c.text + "\": bad ref")) << c.text;
    }
}

//==============================================================================
// One tempo entry per whole second over the larger of 30 s and the Edit, each at its quarter
// note; one signature entry per time signature; a range keeps those from its start to before its end.
TEST_F (ARAHostFunctionsTest, TheMusicalContextReadsTheEditsTempoAndSignatures)
{
    // Reads the fixture's Edit at each call, so the ref belongs to whichever Edit is open at that
    // moment.
    auto musical = [this] { return MusicalContextWrapper::toContextRef (*edit); };

    struct Case { const char* clip; int entries; };

    // The 10 s Edit is raised to 30 s, giving entries at seconds 0 to 30, which is 31. The 40.5 s
    // one gives 0 to 40, which is 41; the half second adds none.
    for (auto c : { Case { "start=\"0\" length=\"10\"", 31 }, Case { "start=\"0\" length=\"40.5\"", 41 } })
    {
        SCOPED_TRACE (c.clip);
        openClip (c.clip);
        auto reader = content().createMusicalContextContentReader (nullptr, musical(), kARAContentTypeTempoEntries, nullptr);
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (content().getContentReaderEventCount (nullptr, reader), c.entries);

        for (int i = 0; i < c.entries; ++i)
        {
            auto* entry = static_cast<const ARAContentTempoEntry*> (content().getContentReaderDataForEvent (nullptr, reader, i));
            ASSERT_NE (entry, nullptr);
            EXPECT_DOUBLE_EQ (entry->timePosition, i);
            // Two quarter notes a second, so the entry at 30 s stands at quarter 60.
            EXPECT_NEAR (entry->quarterPosition, 2.0 * i, 1.0e-9) << "120 bpm";
        }

        // Valid indices end at count - 1; both neighbours of the valid range give null instead of
        // an entry.
        EXPECT_EQ (content().getContentReaderDataForEvent (nullptr, reader, c.entries), nullptr) << "index = count";
        EXPECT_EQ (content().getContentReaderDataForEvent (nullptr, reader, -1), nullptr);
        content().destroyContentReader (nullptr, reader);
    }

    // Start and duration, not start and end: the range runs from 3 s to 5 s. It keeps the entries
    // at 3 and 4 and drops the one at 5, so event 1 is the one at 4 s.
    const ARAContentTimeRange range { 3.0, 2.0 };
    auto ranged = content().createMusicalContextContentReader (nullptr, musical(), kARAContentTypeTempoEntries, &range);
    ASSERT_EQ (content().getContentReaderEventCount (nullptr, ranged), 2);
    EXPECT_DOUBLE_EQ (static_cast<const ARAContentTempoEntry*> (content().getContentReaderDataForEvent (nullptr, ranged, 1))->timePosition, 4.0);
    content().destroyContentReader (nullptr, ranged);

    edit->getTempoSequence().insertTimeSig (4.0);
    // The checks below compare against the new signature's start, so the reader is made only once
    // that has moved off zero.
    ASSERT_TRUE (fervaline_test::pumpUntil ([this] { return edit->getTempoSequence().getTimeSig (1)->getStart() > 0.0; }));
    auto sigs = content().createMusicalContextContentReader (nullptr, musical(), kARAContentTypeBarSignatures, nullptr);
    ASSERT_EQ (content().getContentReaderEventCount (nullptr, sigs), edit->getTempoSequence().getNumTimeSigs());
    ASSERT_EQ (content().getContentReaderEventCount (nullptr, sigs), 2);
    // The entry belongs to the reader, so it is examined before the reader is destroyed.
    auto* second = static_cast<const ARAContentBarSignature*> (content().getContentReaderDataForEvent (nullptr, sigs, 1));
    EXPECT_EQ (second->numerator, 4);
    EXPECT_EQ (second->denominator, 4);
    EXPECT_DOUBLE_EQ (second->position, edit->getTempoSequence().getTimeSig (1)->getStartBeat());
    EXPECT_GT (second->position, 0.0);
    content().destroyContentReader (nullptr, sigs);

    auto rangedSigs = content().createMusicalContextContentReader (nullptr, musical(), kARAContentTypeBarSignatures, &range);
    EXPECT_EQ (content().getContentReaderEventCount (nullptr, rangedSigs), 1) << "only the one at 4 s";
    content().destroyContentReader (nullptr, rangedSigs);

    // A content type the musical context does not offer gives no reader at all, so there is
    // nothing to destroy, and the availability query has to agree with that.
    EXPECT_EQ (content().createMusicalContextContentReader (nullptr, musical(), kARAContentTypeNotes, nullptr), nullptr);
    EXPECT_TRUE (content().isMusicalContextContentAvailable (nullptr, musical(), kARAContentTypeTempoEntries));
    EXPECT_FALSE (content().isMusicalContextContentAvailable (nullptr, musical(), kARAContentTypeNotes));
    EXPECT_EQ (content().getMusicalContextContentGrade (nullptr, musical(), kARAContentTypeTempoEntries), 3);
    // A null reader counts as an empty one.
    EXPECT_EQ (content().getContentReaderEventCount (nullptr, nullptr), 0);
    EXPECT_EQ (content().getContentReaderDataForEvent (nullptr, nullptr, 0), nullptr);

    // Notes of a source: asked for, always none.
    AudioSourceWrapper source (*openClip (""));
    EXPECT_TRUE (content().isAudioSourceContentAvailable (nullptr, source.getHostRef(), kARAContentTypeNotes));
    // Unlike the musical context, which refuses notes, a source hands out a real reader with no
    // events, and it has to be destroyed like the others.
    auto notes = content().createAudioSourceContentReader (nullptr, source.getHostRef(), kARAContentTypeNotes, nullptr);
    ASSERT_NE (notes, nullptr);
    EXPECT_EQ (content().getContentReaderEventCount (nullptr, notes), 0);
    content().destroyContentReader (nullptr, notes);
    EXPECT_EQ (content().createAudioSourceContentReader (nullptr, nullptr, kARAContentTypeNotes, nullptr), nullptr);
}

//==============================================================================
// The plug-in reads the clip's file as floats; a reader that has no file to read reports the
// failure instead of handing over silence as the audio.
TEST_F (ARAHostFunctionsTest, TheAudioReaderHandsOverTheFilesSamplesOrFails)
{
    auto* clip = openClip ("");
    ASSERT_NE (clip, nullptr);
    const auto& access = AudioSourceWrapper::getInterface();
    auto expected = fervaline_test::readWaveFile (tone->getSourceFile());
    // The read below covers samples 500 to 1499, so this bound keeps it well inside the file.
    ASSERT_GT (expected.getNumSamples(), 2000);

    AudioSourceWrapper source (*clip);
    // The last argument asks for 32-bit samples, which is why the buffers below are floats.
    auto reader = access.createAudioReaderForSource (nullptr, source.getHostRef(), kARAFalse);
    ASSERT_NE (reader, nullptr);

    std::vector<float> left (1000), right (1000);
    // One pointer per channel, in channel order; the comparison needs the tone to have two
    // channels.
    void* const buffers[] = { left.data(), right.data() };
    // Starting at 500 rather than 0 shows that the reader honours the position: samples taken from
    // the file's start would be compared with the wrong part of it.
    ASSERT_TRUE (access.readAudioSamples (nullptr, reader, 500, 1000, buffers));

    float worst = 0.0f;

    for (int i = 0; i < 1000; ++i)
        worst = juce::jmax (worst, std::abs (left[(size_t) i] - expected.getSample (0, 500 + i)),
                            std::abs (right[(size_t) i] - expected.getSample (1, 500 + i)));

    EXPECT_LT (worst, 1.0e-4f);
    EXPECT_GT (juce::FloatVectorOperations::findMaximum (left.data(), 1000), 0.1f) << "the control: a tone, not silence";
    EXPECT_FALSE (access.readAudioSamples (nullptr, reader, 0, 10, nullptr)) << "no buffers";
    access.destroyAudioReader (nullptr, reader);

    EXPECT_EQ (access.createAudioReaderForSource (nullptr, nullptr, kARAFalse), nullptr);
    EXPECT_FALSE (access.readAudioSamples (nullptr, nullptr, 0, 10, buffers));

    // A file that cannot be read: the reader has nothing to read with and says so.
    auto gone = makeItem ("gone", { "synth", "1", "sine", "500" });
    // Overwritten after the item was made, so the clip still finds its source file but the content
    // is no longer audio.
    gone->getSourceFile().replaceWithText ("not audio");
    auto* unreadable = open ("<TRACK mediaId=\"1/1\">" + clipOf (gone, "start=\"0\" length=\"1\"") + "</TRACK>");
    ASSERT_NE (unreadable, nullptr);
    AudioSourceWrapper goneSource (*unreadable);
    auto missing = access.createAudioReaderForSource (nullptr, goneSource.getHostRef(), kARAFalse);
    // Creating the reader succeeds even so; the failure appears only when samples are asked for.
    ASSERT_NE (missing, nullptr);
    EXPECT_FALSE (access.readAudioSamples (nullptr, missing, 0, 10, buffers));
    access.destroyAudioReader (nullptr, missing);
}

//==============================================================================
// The plug-in's editor moves the transport and sets the loop through the Edit's view; content
// changes mark the Edit as changed, so that closing it asks to save.
TEST_F (ARAHostFunctionsTest, PlaybackRequestsReachTheTransportAndTheView)
{
    openClip ("start=\"0\" length=\"10\"");
    auto& view = edit->getViewState();
    const auto& playback = EditProxyFunctions::getInterface();
    // Playback requests take a ref to the view state, while the model updates further down take
    // one to the Edit. The two are not interchangeable.
    auto ref = EditProxyFunctions::toHostRef (view);

    playback.requestSetPlaybackPosition (ref, 3.5);
    EXPECT_DOUBLE_EQ (edit->getTransport().getPosition(), 3.5);

    struct Case { double start, duration, in, out; };

    // The out mark is start + duration, taken before the start is limited to 0: -4 + 6 gives 2,
    // not 6.
    for (auto c : { Case { 2.0, 3.0, 2.0, 5.0 }, Case { -4.0, 6.0, 0.0, 2.0 } })
    {
        playback.requestSetCycleRange (ref, c.start, c.duration);
        EXPECT_DOUBLE_EQ (view.markIn.get(), c.in) << c.start;
        EXPECT_DOUBLE_EQ (view.markOut.get(), c.out) << c.start;
    }

    // ARA's booleans are integers, so any non-zero value means true; comparing with kARATrue would
    // miss the 2.
    playback.requestEnableCycle (ref, 2);
    EXPECT_TRUE (view.loopPlayback.get());
    playback.requestEnableCycle (ref, 0);
    EXPECT_FALSE (view.loopPlayback.get());

    const auto& updates = ModelUpdateFunctions::getInterface();
    // Clears what opening the Edit and the requests above may have marked, so that only the
    // notifications can set the flag.
    edit->resetChangedStatus();
    updates.notifyAudioSourceAnalysisProgress (ModelUpdateFunctions::toHostRef (*edit), nullptr, 0, 0.5f);
    EXPECT_FALSE (edit->hasChangedSinceSaved()) << "progress is no change";
    updates.notifyAudioModificationContentChanged (ModelUpdateFunctions::toHostRef (*edit), nullptr, nullptr, 0);
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    // Cleared again, otherwise the next check would pass on the mark left by the modification's
    // notification.
    edit->resetChangedStatus();
    updates.notifyAudioSourceContentChanged (ModelUpdateFunctions::toHostRef (*edit), nullptr, nullptr, 0);
    EXPECT_TRUE (edit->hasChangedSinceSaved());
}
