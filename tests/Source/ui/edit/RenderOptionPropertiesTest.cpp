/*
 * Checks how render options become property rows and how values travel between those rows and a
 * RenderOptions object. One group of tests builds a PropertyCompSet and reads back the rows'
 * names, grid cells, choices and the option values that building corrected. The other writes and
 * reads single options through the text keys in RenderPropertyIds. The fixture opens a one-track
 * edit, because the full row builder also takes the edit's view state, which carries the marked
 * region. Options and sets are local to a test or a loop round, so the view state is what carries
 * over between the cases of a table.
 */
#include "../support/WindowTest.h"

#include "ui/edit/RenderOptionProperties.h"
#include "ui/propertypanels/ChoicePropertyComp.h"
#include "ui/propertypanels/OptionComp.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;
namespace ids = RenderPropertyIds;

namespace
{
    /** Every row of the set as "name x,y,w,h", in the order the builders added them. */
    juce::StringArray describeRows (const PropertyCompSet& set)
    {
        // The result holds copies of the text, so it stays valid after the set and its rows are
        // gone.
        juce::StringArray rows;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            rows.add (row->getName() + " " + juce::String (row->gridX) + "," + juce::String (row->gridY) + ","
                       + juce::String (row->gridWidth) + "," + juce::String (row->gridHeight));
        }

        return rows;
    }

    /** A format that offers only what a case gives it, to see the rate and size fall back. */
    struct NarrowFormat  : public juce::AudioFormat
    {
        // The arrays come in by value and are moved into the members, so each format owns its
        // lists and a case table can be const and reused.
        NarrowFormat (juce::Array<int> r, juce::Array<int> d)
            : juce::AudioFormat ("Narrow", ".nrw"), rates (std::move (r)), depths (std::move (d)) {}

        juce::Array<int> getPossibleSampleRates() override      { return rates; }
        juce::Array<int> getPossibleBitDepths() override        { return depths; }
        bool canDoStereo() override                             { return true; }
        bool canDoMono() override                               { return true; }
        // Reader and writer creation are implemented so that the class is concrete. Null means the
        // format can't open or write a stream, so it serves only for questions about what it
        // offers.
        juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool) override   { return nullptr; }
        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override   { return nullptr; }

        juce::Array<int> rates, depths;
    };
}

//==============================================================================
class RenderOptionPropertiesTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A single track is enough: the render type comes from the options and the selection is
        // passed separately, so neither has to be set up in the edit.
        openEditFromXml ("<EDIT><TRACK mediaId=\"1234/1\" name=\"A\"/></EDIT>");
        services.setActiveEdit (edit.get());
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse. The services were given a plain pointer to the edit, so it is
        // withdrawn before the base class takes its own things down.
        services.setActiveEdit (nullptr);
        WindowTest::TearDown();
    }

    fe::EditViewState& view()                       { return edit->getViewState(); }

    // Builds a fresh set for each call, so no rows are left from an earlier case. The builder may
    // also change the options it is given, which is why they come as a non-const reference.
    // Without a selection argument the list is empty, and that is what the Edit clip case relies
    // on to get no rows.
    juce::StringArray buildRows (fe::RenderOptions& o, juce::Rectangle<int> area, const fe::SelectableList& selected = {})
    {
        PropertyCompSet set ({});
        addRenderOptionProperties (view(), o, set, selected, area);
        return describeRows (set);
    }
};

// The grid of each render type and format, as the dialog lays it out (24 columns; 8 option rows
// for exports and notes, 5 for clips and tracks). The cases differ in one thing each from a
// neighbour, so a row that wrongly comes or goes shows in the pair.
TEST_F (RenderOptionPropertiesTest, RowsFollowTheRenderTypeFormatLevelsTagsAndMarks)
{
    using Options = fe::RenderOptions;

    struct Case
    {
        const char* name;
        Options::RenderType type;
        Options::TargetFileFormat format;
        // Normalise brings the Peak Level row and rms the RMS Level row, in formats that have
        // levels. The tags flag splits the tag line: off, the toggle is 12 columns wide; on, it is
        // 8 and an Edit button takes the other 4.
        bool normalise, rms, tags;
        // In seconds from time 0. A length of 0.05 must count as nothing marked, while 2.0 brings
        // the "Only Render Marked Region" row.
        double markedLength;
        const char* rows;
    };

    const Case cases[] =
    {
        { "wav export", Options::editExport, Options::wavFormat, false, false, false, 0.0,
          "File 0,0,24,1|Format 0,1,8,1|Stereo 8,1,4,1|Sample Rate 12,1,6,1|Sample Size 18,1,6,1|"
          "Remove Silence at Start/End 0,2,12,1|Normalise 12,2,12,1|Adjust Level Based on RMS 12,3,12,1|"
          "Dithering Enabled 0,3,12,1|Render Each Track to a Separate File 0,4,12,1|Render at 1x Play-Speed 0,5,12,1|"
          "Add to Library 18,8,6,1" },

        { "marked 0.05 s is no region", Options::editExport, Options::wavFormat, false, false, false, 0.05,
          "File 0,0,24,1|Format 0,1,8,1|Stereo 8,1,4,1|Sample Rate 12,1,6,1|Sample Size 18,1,6,1|"
          "Remove Silence at Start/End 0,2,12,1|Normalise 12,2,12,1|Adjust Level Based on RMS 12,3,12,1|"
          "Dithering Enabled 0,3,12,1|Render Each Track to a Separate File 0,4,12,1|Render at 1x Play-Speed 0,5,12,1|"
          "Add to Library 18,8,6,1" },

        { "flac, normalised, marked", Options::editExport, Options::flacFormat, true, false, false, 2.0,
          "File 0,0,24,1|Format 0,1,8,1|Stereo 8,1,4,1|Sample Rate 12,1,6,1|Sample Size 18,1,6,1|"
          "Remove Silence at Start/End 0,2,12,1|Quality 12,2,12,1|Normalise 12,3,12,1|Adjust Level Based on RMS 12,4,12,1|"
          "Peak Level 12,5,12,1|Dithering Enabled 0,3,12,1|Only Render Marked Region 0,4,12,1|"
          "Render Each Track to a Separate File 0,5,12,1|Render at 1x Play-Speed 0,6,12,1|Add to Library 18,8,6,1" },

        { "ogg, rms, tags off", Options::editExport, Options::oggFormat, false, true, false, 0.0,
          "File 0,0,24,1|Format 0,1,8,1|Stereo 8,1,4,1|Sample Rate 12,1,6,1|Sample Size 18,1,6,1|"
          "Remove Silence at Start/End 0,2,12,1|Quality 12,2,12,1|Normalise 12,3,12,1|Adjust Level Based on RMS 12,4,12,1|"
          "RMS Level 12,5,12,1|Dithering Enabled 0,3,12,1|Render Each Track to a Separate File 0,4,12,1|"
          "Render at 1x Play-Speed 0,5,12,1|Add ID3/Vorbis Info 0,6,12,1|Add to Library 18,8,6,1" },

        { "ogg, tags on: toggle and Edit", Options::editExport, Options::oggFormat, false, false, true, 0.0,
          "File 0,0,24,1|Format 0,1,8,1|Stereo 8,1,4,1|Sample Rate 12,1,6,1|Sample Size 18,1,6,1|"
          "Remove Silence at Start/End 0,2,12,1|Quality 12,2,12,1|Normalise 12,3,12,1|Adjust Level Based on RMS 12,4,12,1|"
          "Dithering Enabled 0,3,12,1|Render Each Track to a Separate File 0,4,12,1|Render at 1x Play-Speed 0,5,12,1|"
          "Add ID3/Vorbis Info 0,6,8,1|Edit 8,6,4,1|Add to Library 18,8,6,1" },

        { "midi: half-width format and plug-ins", Options::editExport, Options::midiFormat, true, false, true, 2.0,
          "File 0,0,24,1|Format 0,1,12,1|Pass Through Plugins 12,2,12,1|Only Render Marked Region 0,2,12,1|"
          "Render Each Track to a Separate File 0,3,12,1|Render at 1x Play-Speed 0,4,12,1|Add to Library 18,8,6,1" },

        { "selected notes: after-render strip", Options::midiNotesRender, Options::wavFormat, false, false, false, 0.0,
          "File 0,0,24,1|Format 0,1,8,1|Stereo 8,1,4,1|Sample Rate 12,1,6,1|Sample Size 18,1,6,1|"
          "Remove Silence at Start/End 0,2,12,1|Normalise 12,2,12,1|Adjust Level Based on RMS 12,3,12,1|"
          "Dithering Enabled 0,3,12,1|Render Each Track to a Separate File 0,4,12,1|Render at 1x Play-Speed 0,5,12,1|"
          "Add Render Options 12,6,12,1|Add to Library 12,7,12,1|Reverse 18,8,6,1" },

        { "tracks", Options::trackRender, Options::wavFormat, true, false, true, 2.0,
          "File 0,0,24,1|Format 0,1,8,1|Stereo 8,1,4,1|Sample Rate 12,1,6,1|Sample Size 18,1,6,1|"
          "Only Render Marked Region 0,2,12,1|Pass Through Plugins 12,2,12,1|Add Render Options 12,5,12,1" },

        { "clips, nothing marked", Options::clipRender, Options::aiffFormat, false, false, false, 0.0,
          "File 0,0,24,1|Format 0,1,8,1|Stereo 8,1,4,1|Sample Rate 12,1,6,1|Sample Size 18,1,6,1|"
          "Pass Through Plugins 12,2,12,1|Add Render Options 12,5,12,1" },

        { "an Edit clip's rows need an Edit clip", Options::editClipRender, Options::wavFormat, true, false, false, 2.0, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fe::RenderOptions o;
        o.renderType = (int) c.type;
        o.setFormat (c.format);
        o.renderNormalise = c.normalise;
        o.renderAdjustBasedOnRMS = c.rms;
        o.renderAddMetadata = c.tags;
        // Both marks are set in every round because the view state outlives the case; a region of
        // 2.0 left standing would add a row to the next one. With markIn at 0, markOut is the
        // length itself.
        view().markIn = 0.0;
        view().markOut = c.markedLength;

        const bool forTracks = c.type == Options::clipRender || c.type == Options::trackRender;
        // One string comparison catches a missing, extra, moved or reordered row. An empty
        // expected string means no rows at all, since even a nameless row would give its
        // coordinates.
        EXPECT_EQ (buildRows (o, { 0, 0, 24, forTracks ? 5 : 8 }).joinIntoString ("|"), juce::String (c.rows));
    }
}

// Clips and tracks render to WAV or AIFF only; an export offers every format and MIDI.
TEST_F (RenderOptionPropertiesTest, TheFormatChoicesOfTracksAreWavAndAiffOnly)
{
    auto& formats = fe::AudioFileFormatManager::getInstance();

    for (auto type : { fe::RenderOptions::clipRender, fe::RenderOptions::trackRender, fe::RenderOptions::editExport })
    {
        SCOPED_TRACE ((int) type);
        fe::RenderOptions o;
        o.renderType = (int) type;
        PropertyCompSet set ({});
        addRenderOptionProperties (view(), o, set, {}, { 0, 0, 24, 8 });

        // The list of choices belongs to the ChoicePropertyComp class, so the row found by name
        // has to be cast. The assertion must stop the test here, as the next line uses the
        // pointer.
        auto* row = dynamic_cast<ChoicePropertyComp*> (set.findComponent ("Format"));
        ASSERT_NE (row, nullptr);
        auto& choices = row->getOptionButton().getChoices();

        if (type == fe::RenderOptions::editExport)
        {
            EXPECT_EQ (choices.size(), 6);
            // If the list came out shorter, this index would still be harmless: a
            // juce::StringArray gives an empty string for an index out of range, so the check
            // fails without a crash.
            EXPECT_EQ (choices[5], "MIDI file");
        }
        else
        {
            // Comparing whole arrays fixes the order too: WAV comes first, then AIFF.
            EXPECT_EQ (choices, juce::StringArray (formats.getWavFormat()->getFormatName(), formats.getAiffFormat()->getFormatName()));
        }
    }
}

// A rate or size the format lacks falls back to 44100 (else the first rate) and 16 bits (else
// the first size); one it has stays.
TEST_F (RenderOptionPropertiesTest, RateAndSizeFallBackToWhatTheFormatOffers)
{
    struct Case { juce::Array<int> rates, depths; double rate; int depth; double expectedRate; int expectedDepth; };
    // The cases that keep their rate use one that is not the fallback: 48000 stays although 44100
    // is offered, and 96000 stays although 8000 comes first. A builder that always took the
    // fallback would fail on them.
    const Case cases[] =
    {
        { { 22050, 44100, 48000 }, { 16, 24 }, 48000, 24, 48000, 24 },     // both offered
        { { 22050, 44100, 48000 }, { 16, 24 }, 12345, 32, 44100, 16 },     // 44100 and 16 are the fallbacks
        { { 8000, 96000 },         { 8, 24 },  22050, 32, 8000, 8 },       // neither: the first of each
        { { 8000, 96000 },         { 8, 24 },  96000, 8, 96000, 8 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " " + juce::String (c.depth));
        fe::RenderOptions o;
        o.renderSampleRate = c.rate;
        o.renderBitDepth = c.depth;
        NarrowFormat format (c.rates, c.depths);
        PropertyCompSet set ({});
        // Building the rows also corrects the options: the rate and depth are written back to o,
        // so the checks below read o and not the rows.
        addSampleRateAndSizeProperties (o, set, format, { 12, 1, 6, 1 }, { 18, 1, 6, 1 });

        EXPECT_EQ (o.renderSampleRate.get(), c.expectedRate);
        EXPECT_EQ (o.renderBitDepth.get(), c.expectedDepth);

        auto* size = dynamic_cast<ChoicePropertyComp*> (set.findComponent ("Sample Size"));
        ASSERT_NE (size, nullptr);
        // The choices keep the format's own order and carry the unit, so depths of 16 and 24 start
        // with "16-bit".
        EXPECT_EQ (size->getOptionButton().getChoices()[0], juce::String (c.depths[0]) + "-bit");
    }
}

// The stored quality index is brought into the list before the row shows it: too high or -1
// (a text that was not listed) become the middle; one in range stays.
TEST_F (RenderOptionPropertiesTest, TheQualityIndexIsBroughtIntoRange)
{
    fe::RenderOptions o;
    o.setFormat (fe::RenderOptions::flacFormat);
    const auto choices = o.getQualityChoices();
    // Index 3 is used below as one that is in range, so the list needs at least four entries.
    ASSERT_GT (choices.size(), 3);

    struct Case { int stored, expected; };
    // The list's size is the first index past its end, the nearest value that is too high. The
    // middle is an integer division: nine entries would give index 4.
    const Case cases[] = { { 3, 3 }, { choices.size(), choices.size() / 2 }, { 100, choices.size() / 2 }, { -1, choices.size() / 2 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        o.renderQualityIndex = c.stored;
        PropertyCompSet set ({});
        addQualityProperty (o, set, { 12, 2, 12, 1 });
        EXPECT_EQ (o.renderQualityIndex.get(), c.expected);
        // Reads the same option as text, which shows that the corrected index names an entry of
        // the current format's list.
        EXPECT_EQ (getRenderOptionProperty (o, ids::quality).toString(), choices[c.expected]);
    }
}

// What each key reads and writes: texts that are not in a list store -1 and read empty; a size
// without a number keeps the depth; unknown keys read void and change nothing.
TEST_F (RenderOptionPropertiesTest, ValuesReadAndWriteThroughTheirKeys)
{
    fe::RenderOptions o;
    o.setFormat (fe::RenderOptions::oggFormat);
    // The quality texts depend on the format, so they are fetched after setFormat; the index
    // stored below counts within this list.
    const auto qualities = o.getQualityChoices();

    setRenderOptionProperty (ids::quality, o, qualities[2]);
    EXPECT_EQ (o.renderQualityIndex.get(), 2);
    EXPECT_EQ (getRenderOptionProperty (o, ids::quality).toString(), qualities[2]);
    setRenderOptionProperty (ids::quality, o, "no such quality");
    EXPECT_EQ (o.renderQualityIndex.get(), -1);
    EXPECT_EQ (getRenderOptionProperty (o, ids::quality).toString(), juce::String());

    setRenderOptionProperty (ids::addRenderOptions, o, "Replace Clips");
    EXPECT_EQ (o.renderOptions.get(), (int) fe::RenderOptions::replaceClips);
    setRenderOptionProperty (ids::addRenderOptions, o, "Somewhere else");
    EXPECT_EQ (o.renderOptions.get(), -1);
    EXPECT_EQ (getRenderOptionProperty (o, ids::addRenderOptions).toString(), juce::String());

    setRenderOptionProperty (ids::sampleSize, o, "24-bit");
    EXPECT_EQ (o.renderBitDepth.get(), 24);
    EXPECT_EQ (getRenderOptionProperty (o, ids::sampleSize).toString(), "24-bit");
    // The depth is 24 from the write above, so an unreadable text must leave exactly that and not
    // 0.
    setRenderOptionProperty (ids::sampleSize, o, "abc");
    EXPECT_EQ (o.renderBitDepth.get(), 24) << "no number: the depth stays";

    setRenderOptionProperty (ids::sampleRate, o, "48000");
    EXPECT_EQ (o.renderSampleRate.get(), 48000.0);
    // The rate is stored as a floating-point number but shown without decimals, so that it matches
    // the text of a choice.
    EXPECT_EQ (getRenderOptionProperty (o, ids::sampleRate).toString(), "48000");

    setRenderOptionProperty (ids::peakLevel, o, -1.0);
    EXPECT_EQ (o.renderPeakLevelDb.get(), -1.0);
    EXPECT_TRUE (getRenderOptionProperty (o, ids::peakLevel).toString().contains ("-1.00 dB"));

    EXPECT_EQ (getRenderOptionProperty (o, ids::format).toString(), fe::AudioFileFormatManager::getInstance().getOggFormat()->getFormatName());
    setRenderOptionProperty (ids::format, o, "MIDI file");
    EXPECT_EQ (getRenderOptionProperty (o, ids::format).toString(), "MIDI file");
    // An unknown format name differs from an unknown quality: it stores WAV, not -1, and it
    // doesn't keep the MIDI format set just before.
    setRenderOptionProperty (ids::format, o, "Not a format");
    EXPECT_EQ (o.renderFormat.get(), (int) fe::RenderOptions::wavFormat);

    // Taken after all the writes above, so a difference later can come only from the two writes
    // that follow.
    const auto hash = o.getHash();
    EXPECT_TRUE (getRenderOptionProperty (o, "No Such Row").isVoid());
    setRenderOptionProperty ("No Such Row", o, true);
    EXPECT_EQ (o.getHash(), hash);
    // The write has to change the stored value for the hash to move, so this relies on stereo
    // being on until here.
    setRenderOptionProperty (ids::stereo, o, false);
    EXPECT_NE (o.getHash(), hash) << "the control: a known key changes the hash";
}

// Which keys raise the rebuild flag, and which change the rendered output.
TEST_F (RenderOptionPropertiesTest, RebuildingAndOutputKeys)
{
    struct Case { const char* id; juce::var value; bool rebuilds, output; };
    // The cases form three groups: keys that rebuild the rows and affect the output, keys that
    // affect the output only, and keys that do neither. Peak and RMS level differ: only the RMS
    // level asks for a rebuild.
    const Case cases[] =
    {
        { ids::format,              "MIDI file",    true,  true },
        { ids::normalise,           true,           true,  true },
        { ids::adjustBasedOnRMS,    true,           true,  true },
        { ids::rmsLevel,            -3.0,           true,  true },
        { ids::separateFiles,       true,           true,  true },
        { ids::addMetadata,         true,           true,  true },
        { ids::stereo,              false,          false, true },
        { ids::peakLevel,           -3.0,           false, true },
        { ids::dither,              true,           false, true },
        { ids::tracksToRender,      "",             false, true },
        { ids::addToLibrary,        true,           false, false },
        { ids::reverse,             true,           false, false },
        { ids::addRenderOptions,    "None",         false, false },
        { "Render Automatically",   true,           false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        fe::RenderOptions o;
        // Takes whatever the new object may already have raised, so that the second call below
        // reports only what the write did.
        o.takeRebuildFlag();
        setRenderOptionProperty (c.id, o, c.value);
        EXPECT_EQ (o.takeRebuildFlag(), c.rebuilds);
        // This depends on the key alone; neither the options nor the value written play a part.
        EXPECT_EQ (isRenderOutputProperty (c.id), c.output);
    }

    int outputKeys = 0, optionKeys = 0;

    for (auto& text : ids::getAll())
    {
        outputKeys += isRenderOutputProperty (text) ? 1 : 0;
        optionKeys += isRenderOptionProperty (text) ? 1 : 0;
    }

    // The totals cover keys the table above doesn't list. Adding a key to getAll() that either
    // function accepts changes a total, so the numbers have to be updated along with it.
    EXPECT_EQ (outputKeys, 21);
    EXPECT_EQ (optionKeys, 24);
}

} // namespace fervaline_test
