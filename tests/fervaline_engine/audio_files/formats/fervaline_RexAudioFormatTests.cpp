/*
 * Reads sliced loops from end to end: a test writes a small file describing a loop, opens it
 * through AudioFileUtils, and the engine's format gets the loop's properties and slices from a
 * fake shared library named by a setting. The fixture points that setting at the fake and resets
 * RexSystem before and after a test, since what was found out about the library outlasts a single
 * open. The tests then look at the reader's properties, metadata and samples or, where opening
 * must fail, at a null reader and the logged line.
 */
#include "../../../support/fervaline_ServicesTest.h"
#include "../../../support/fervaline_LogCapture.h"

#include <fervaline_engine/audio_files/formats/fervaline_RexAudioFormat.h>
#include <fervaline_engine/audio_files/formats/fervaline_RexSystem.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** What the fake library answers for one file (see tests/fakes/fervaline_FakeRexLibrary.cpp). */
    struct FakeLoop
    {
        // Tempo is in thousandths of a beat per minute, and a quarter note is 15360 PPQ units. The
        // defaults give 61440 / 15360 = 4 beats at 120 bpm, which is 2 s or 88200 frames.
        int channels = 2, sampleRate = 44100, tempo = 120000, ppqLength = 61440;
        int numerator = 4, denominator = 4, bits = 24;
        std::vector<std::pair<int, int>> slices;    // PPQ position, length in frames
        // With failingSlice at -1 no slice fails, and an infoCode of 1 lets the file open.
        int failingSlice = -1, failCode = 0, infoCode = 1;
    };

    class RexFormat  : public fervaline_test::ServicesTest
    {
    protected:
        void SetUp() override
        {
            // The base class comes first because appDataFolder is used below. The reset clears any
            // library state from an earlier test before a loop is opened.
            ServicesTest::SetUp();
            RexSystem::resetForTests();
            GlobalFunctions::setSettingValue (SettingKeys::rexLibrary, getFakeLibrary().getFullPathName());
            folder = appDataFolder.getChildFile ("loops");
            folder.createDirectory();
        }

        void TearDown() override
        {
            RexSystem::resetForTests();
            GlobalFunctions::removeSettingValue (SettingKeys::rexLibrary);
            ServicesTest::TearDown();
        }

        static juce::File getFakeLibrary()
        {
            return fervaline_test::getTestBinaryFolder().getChildFile ("fakes/fervaline_fake_rex.so");
        }

        // Writes the letters FREX, eleven little-endian 32-bit integers, then a position and a
        // length for each slice. With three slices that is 4 + 44 + 24 = 72 bytes.
        juce::File write (const juce::String& name, const FakeLoop& loop)
        {
            juce::MemoryOutputStream m;
            m.write ("FREX", 4);

            // The order is the file's layout and has to match what the fake library reads. The
            // eighth integer is the number of slices, which tells how many pairs follow.
            for (int v : { loop.channels, loop.sampleRate, loop.tempo, loop.ppqLength, loop.numerator, loop.denominator,
                           loop.bits, (int) loop.slices.size(), loop.failingSlice, loop.failCode, loop.infoCode })
                m.writeInt (v);

            for (auto [position, length] : loop.slices)
            {
                m.writeInt (position);
                m.writeInt (length);
            }

            auto f = folder.getChildFile (name);
            f.replaceWithData (m.getData(), m.getDataSize());
            return f;
        }

        static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& f)
        {
            // createReaderFor hands back the chosen format through this variable, but the tests
            // need only the reader. The caller owns the reader, and a failed open gives an empty
            // pointer.
            juce::AudioFormat* format = nullptr;
            return std::unique_ptr<juce::AudioFormatReader> (AudioFileUtils::createReaderFor (f, format));
        }

        juce::File folder;
    };
}

//==============================================================================
TEST_F (RexFormat, TakesItsPlaceInTheFormatLists)
{
    auto& formats = AudioFileFormatManager::getInstance();
    ASSERT_NE (formats.getRexFormat(), nullptr);
    EXPECT_EQ (formats.getRexFormat()->getFormatName(), "REX2 file");
    EXPECT_EQ (formats.getAllFormats()[5], formats.getRexFormat());
    EXPECT_EQ (formats.getReadFormats().getKnownFormat (5)->getFormatName(), "REX2 file");
    EXPECT_EQ (formats.findFormatFor (juce::File ("/x/loop.rcy")), formats.getRexFormat());

    // The format reads but does not write, so it stays out of the export list and gives no writer
    // when asked for one.
    for (auto* f : formats.getExportFormats())
        EXPECT_NE (f->getFormatName(), "REX2 file");

    EXPECT_EQ (formats.getRexFormat()->createWriterFor (nullptr, 44100.0, 2u, 16, {}, 0), nullptr);
}

TEST_F (RexFormat, EverySliceIsRenderedIntoOneBufferAtItsFrame)
{
    FakeLoop loop;
    // One beat is 22050 frames, so the slices start at 0, 22050, 44100 and 66150. The third ends
    // at 74100 and overlaps the fourth; the fourth would run to 96150 and is cut at 88200.
    loop.slices = { { 0, 22050 }, { 15360, 22050 }, { 30720, 30000 }, { 46080, 30000 } };   // the last reaches past the end
    auto reader = open (write ("four.rx2", loop));
    ASSERT_NE (reader, nullptr);

    EXPECT_EQ (reader->lengthInSamples, 88200);     // 4 beats at 120 bpm
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->metadataValues["rex beat points"], "0;22050;44100;66150");
    EXPECT_EQ (reader->metadataValues["rex numerator"], "4");
    EXPECT_EQ (reader->metadataValues["rex denominator"], "4");
    EXPECT_EQ (reader->metadataValues["rex tempo"].getDoubleValue(), 120.0);

    // The buffer is 100 frames longer than the loop, so the read also covers the silence past its
    // end.
    juce::AudioBuffer<float> buffer (2, 88300);
    ASSERT_TRUE (reader->read (&buffer, 0, 88300, 0, true, true));

    struct Probe { int frame; float expected; };

    // Slice n, counted from one, holds the constant n / 8. Frames 22049 and 22050 sit on either
    // side of a slice edge, 70000 lies where slices three and four add up, 74100 is the first
    // frame after the third, and 88200 the first after the loop.
    for (auto p : { Probe { 0, 0.125f }, Probe { 22049, 0.125f }, Probe { 22050, 0.25f }, Probe { 44100, 0.375f },
                    Probe { 70000, 0.375f + 0.5f }, Probe { 74100, 0.5f }, Probe { 88199, 0.5f }, Probe { 88200, 0.0f } })
    {
        SCOPED_TRACE (p.frame);
        EXPECT_FLOAT_EQ (buffer.getSample (0, p.frame), p.expected);
        EXPECT_FLOAT_EQ (buffer.getSample (1, p.frame), p.expected);
    }
}

TEST_F (RexFormat, LoopsWithoutSlicesHaveNoBeatPoints)
{
    FakeLoop loop;
    loop.channels = 1;
    auto reader = open (write ("empty.rex", loop));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 88200);
    // The key is left out altogether, while length and tempo still come from the loop itself.
    EXPECT_FALSE (reader->metadataValues.containsKey ("rex beat points"));
    EXPECT_EQ (reader->metadataValues["rex tempo"].getDoubleValue(), 120.0);
}

TEST_F (RexFormat, AnyFailureMakesTheWholeFileUnreadable)
{
    // Each change is applied to a loop with three good slices, so it may touch slices[1]. An empty
    // logged text marks the case that must open.
    struct Case { const char* name; std::function<void (FakeLoop&)> change; const char* logged; };

    // A failure code from the library is logged with its number, while impossible properties are
    // logged as refused. The loop of days has 0x7fffffff / 15360, about 139810 beats, at 0.001
    // bpm: nearly 140 million minutes.
    const Case cases[] =
    {
        { "info code 7",            [] (FakeLoop& l) { l.infoCode = 7; },                        "REX (Code 7): Undefined" },
        { "corrupt file",           [] (FakeLoop& l) { l.infoCode = 106; },                      "REX (Code 106): File is corrupt" },
        { "slice fails midway",     [] (FakeLoop& l) { l.failingSlice = 1; l.failCode = 205; },  "REX (Code 205): Invalid slice" },
        { "zero tempo",             [] (FakeLoop& l) { l.tempo = 0; },                           "REX file refused" },
        { "forty channels",         [] (FakeLoop& l) { l.channels = 40; },                       "REX file refused" },
        { "no sample rate",         [] (FakeLoop& l) { l.sampleRate = 0; },                      "REX file refused" },
        { "a loop of days",         [] (FakeLoop& l) { l.ppqLength = 0x7fffffff; l.tempo = 1; }, "REX file refused" },
        { "negative slice length",  [] (FakeLoop& l) { l.slices[1].second = -5; },               "REX file refused" },
        { "huge slice length",      [] (FakeLoop& l) { l.slices[1].second = 0x7fffffff; },       "REX file refused" },
        { "honest",                 [] (FakeLoop&) {},                                           "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeLoop loop;
        loop.slices = { { 0, 100 }, { 15360, 100 }, { 30720, 100 } };
        c.change (loop);
        // A new capture for each case keeps a line logged by one failure from satisfying the next.
        fervaline_test::LogCapture log;
        auto reader = open (write (juce::String (c.name).replaceCharacter (' ', '_') + ".rx2", loop));

        if (juce::String (c.logged).isEmpty())
        {
            EXPECT_NE (reader, nullptr);    // the control: an honest file reads
            continue;
        }

        EXPECT_EQ (reader, nullptr);
        EXPECT_TRUE (log.contains (c.logged)) << log.getLines().joinIntoString ("\n");
    }

    // A file of no bytes is corrupt for the library.
    fervaline_test::LogCapture log;
    auto empty = folder.getChildFile ("nothing.rx2");
    empty.create();
    EXPECT_EQ (open (empty), nullptr);
    EXPECT_TRUE (log.contains ("REX (Code 106): File is corrupt"));
}

TEST_F (RexFormat, WithoutTheLibraryEveryLoopIsUnreadableAndThatIsLoggedOnce)
{
    struct Case { const char* name; juce::String setting; const char* logged; };

    auto notALibrary = folder.getChildFile ("not-a-library.so");
    notALibrary.replaceWithText ("text");

    const Case cases[] =
    {
        { "no setting",      {},                                         "REX (Code 103): DLL wasn't found" },
        { "missing file",    folder.getChildFile ("gone.so").getFullPathName(), "REX (Code 103): DLL wasn't found" },
        { "not a library",   notALibrary.getFullPathName(),              "REX (Code 101): Unable to load the DLL" },
    };

    FakeLoop loop;
    loop.slices = { { 0, 100 } };
    auto first = write ("first.rx2", loop);
    auto second = write ("second.rx2", loop);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The reset makes each case look for the library, and log, afresh. Without it the outcome
        // of the case before could stand and the count below could be 0.
        RexSystem::resetForTests();
        GlobalFunctions::setSettingValue (SettingKeys::rexLibrary, c.setting);
        fervaline_test::LogCapture log;

        // Two different files are opened, so a count of one shows that the failure is logged for
        // the library and not for each file.
        EXPECT_EQ (open (first), nullptr);
        EXPECT_EQ (open (second), nullptr);

        int count = 0;

        for (auto& line : log.getLines())
            count += line.contains ("REX (Code") ? 1 : 0;

        EXPECT_EQ (count, 1);
        EXPECT_TRUE (log.contains (c.logged)) << log.getLines().joinIntoString ("\n");
    }

    // With the library back the same file reads (a stream that failed stays the caller's).
    RexSystem::resetForTests();
    GlobalFunctions::setSettingValue (SettingKeys::rexLibrary, getFakeLibrary().getFullPathName());
    EXPECT_NE (open (first), nullptr);

    RexSystem::resetForTests();
    GlobalFunctions::setSettingValue (SettingKeys::rexLibrary, juce::String());
    juce::FileInputStream stream (first);
    // The false asks the format not to delete the stream on failure. It lives on the stack, so a
    // format that deleted it anyway would leave openedOk looking at a destroyed object.
    EXPECT_EQ (RexAudioFormat().createReaderFor (&stream, false), nullptr);
    EXPECT_TRUE (stream.openedOk());
}
