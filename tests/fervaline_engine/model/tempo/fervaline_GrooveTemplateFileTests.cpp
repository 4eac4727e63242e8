/*
 * Writes groove templates to files in a temporary folder and reads them back, checking the raw XML
 * as well as the resulting objects. The first test goes from a template through write, xmllint and
 * the parsed elements to read, while the second starts from hand-written text and checks limits
 * and refusals. The fixture gives each test its own folder and one log capture, and the tests look
 * in that log to tell reported failures from quiet successes.
 */
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateFile.h>
#include <support/fervaline_LogCapture.h>
#include <support/fervaline_TestSupport.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    // Slots left out of shifts are never set, so an empty list gives a straight groove.
    GrooveTemplate makeGroove (int notes, std::initializer_list<std::pair<int, float>> shifts, const juce::String& name = "Groove")
    {
        GrooveTemplate t;
        t.setNumberOfNotes (notes);
        t.setName (name);

        for (auto& s : shifts)
            t.setLatenessProportion (s.first, s.second);

        return t;
    }

    juce::String xmllint (const juce::File& f)
    {
        // Starts at a failing value, so only a run that reports exit code 0 gives the empty string
        // that callers take as success.
        int exitCode = -1;
        auto output = fervaline_test::runProgram ({ "xmllint", "--noout", f.getFullPathName() }, exitCode);
        return exitCode == 0 ? juce::String() : "exit " + juce::String (exitCode) + ": " + output;
    }

    class GrooveTemplateFileTest  : public ::testing::Test
    {
    protected:
        // TemporaryFile only picks a unique path here; SetUp makes a folder at it and TearDown
        // removes it with its contents. It must stay declared before folder, which is initialised
        // from it.
        juce::TemporaryFile folderHolder;
        juce::File folder { folderHolder.getFile() };
        fervaline_test::LogCapture log;

        void SetUp() override       { ASSERT_TRUE (folder.createDirectory()); }
        void TearDown() override    { folder.deleteRecursively(); }

        juce::File writeText (const juce::String& name, const juce::String& text)
        {
            auto f = folder.getChildFile (name);
            // An ASSERT macro returns without a value and so cannot be used in a function that
            // returns a File.
            EXPECT_TRUE (f.replaceWithText (text));
            return f;
        }
    };
}

// What an export writes: one GROOVETEMPLATE under the root, SHIFTs up to the last late slot,
// deltas in their 20-digit form; xmllint accepts every file, and reading gives the template back.
TEST_F (GrooveTemplateFileTest, ExportsWellFormedFilesThatReadBack)
{
    struct Case { const char* what; GrooveTemplate groove; juce::StringArray deltas; };
    // Deltas are rounded to thousandths before they are written: 0.1234 becomes 0.123, whose
    // nearest double prints as 0.12299999999999999822. The label of each case also becomes its
    // file name, so it must hold only characters that a path allows.
    const Case cases[] = {
        { "all straight", makeGroove (16, {}), {} },
        { "only slot 3 of 16", makeGroove (16, { { 3, 0.25f } }), { "0", "0", "0", "0.25" } },
        { "rounded deltas", makeGroove (4, { { 0, 0.1234f }, { 1, 0.5f }, { 2, -0.333f } }),
          { "0.12299999999999999822", "0.5", "-0.33300000000000001821" } },
        { "a name to escape", makeGroove (2, { { 1, -1.0f } }, "Swing \"A\" & <B>"), { "0", "-1" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto file = folder.getChildFile (juce::String (c.what) + GrooveTemplateFile::fileExtension);
        ASSERT_TRUE (GrooveTemplateFile::write (c.groove, file).wasOk());
        EXPECT_EQ (xmllint (file), juce::String());

        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("GROOVETEMPLATES"));
        ASSERT_EQ (xml->getNumChildElements(), 1);

        auto* element = xml->getChildElement (0);
        EXPECT_TRUE (element->hasTagName ("GROOVETEMPLATE"));
        juce::StringArray deltas;

        for (auto* shift : element->getChildWithTagNameIterator ("SHIFT"))
            deltas.add (shift->getStringAttribute ("delta"));

        // Comparing the joined lists checks count, order and exact text at once, and a failure
        // prints both lists whole.
        EXPECT_EQ (deltas.joinIntoString (" "), c.deltas.joinIntoString (" "));

        std::vector<GrooveTemplate> read;
        ASSERT_TRUE (GrooveTemplateFile::read (file, read).wasOk());
        ASSERT_EQ (read.size(), 1u);
        EXPECT_EQ (read[0].getName(), c.groove.getName());
        EXPECT_EQ (read[0].getNumberOfNotes(), c.groove.getNumberOfNotes());

        // The tolerance is half a thousandth, the most that rounding can move a value: 0.1234
        // comes back as 0.123, which is 0.0004 away.
        for (int i = 0; i < c.groove.getNumberOfNotes(); ++i)
            EXPECT_NEAR (read[0].getLatenessProportion (i), c.groove.getLatenessProportion (i), 0.0005f) << i;
    }

    EXPECT_FALSE (log.hasError());
}

// Files from elsewhere: any number of templates, values limited as the reader limits them;
// garbage and other roots fail with an error line and add nothing.
TEST_F (GrooveTemplateFileTest, ReadsAnyNumberOfTemplatesAndRefusesWhatIsNotAGrooveFile)
{
    auto three = writeText ("three.fvlngroove",
                            R"(<?xml version="1.0" encoding="UTF-8"?>
<GROOVETEMPLATES>
  <GROOVETEMPLATE name="A" numberOfNotes="0" notesPerBeat="0"><SHIFT delta="nan"/><SHIFT delta="7"/></GROOVETEMPLATE>
  <GROOVETEMPLATE name="B" numberOfNotes="-5" notesPerBeat="99"><SHIFT delta="-0.5"/></GROOVETEMPLATE>
  <GROOVETEMPLATE name="C" numberOfNotes="1000000000"/>
</GROOVETEMPLATES>)");

    std::vector<GrooveTemplate> read;
    ASSERT_TRUE (GrooveTemplateFile::read (three, read).wasOk());
    ASSERT_EQ (read.size(), 3u);

    struct Expected { const char* name; int notes, perBeat; float shift0, shift1; };
    // In A, 0 notes rise to 2, 0 per beat to 1, NaN becomes 0 and 7 drops to 1. In B, 99 per beat
    // drops to 8. C gives no notesPerBeat and gets the default of 2.
    const Expected expected[] = {
        { "A", 2, 1, 0.0f, 1.0f },
        { "B", 2, 8, -0.5f, 0.0f },
        { "C", 1024, 2, 0.0f, 0.0f },
    };

    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (read[i].getName(), expected[i].name);
        EXPECT_EQ (read[i].getNumberOfNotes(), expected[i].notes);
        EXPECT_EQ (read[i].getNotesPerBeat(), expected[i].perBeat);
        EXPECT_EQ (read[i].getLatenessProportion (0), expected[i].shift0);
        EXPECT_EQ (read[i].getLatenessProportion (1), expected[i].shift1);
    }

    EXPECT_FALSE (log.hasError());

    struct Bad { const char* what; juce::String text; };
    // The second entry is well-formed XML and even a template element, but without the
    // GROOVETEMPLATES root it is refused.
    const Bad bad[] = {
        { "garbage", "this is \x01 not < xml" },
        { "another root", R"(<GROOVETEMPLATE name="A"/>)" },
        { "empty", "" },
    };

    for (auto& b : bad)
    {
        SCOPED_TRACE (b.what);
        std::vector<GrooveTemplate> none;
        auto file = writeText (juce::String (b.what) + ".fvlngroove", b.text);
        EXPECT_TRUE (GrooveTemplateFile::read (file, none).failed());
        EXPECT_TRUE (none.empty());
        // One log serves all the cases, so the full path is what ties a match to the current file.
        EXPECT_TRUE (log.contains ("*** ERROR: ") && log.contains (file.getFullPathName()));
    }

    std::vector<GrooveTemplate> none;
    EXPECT_TRUE (GrooveTemplateFile::read (folder.getChildFile ("missing.fvlngroove"), none).failed());
}

// A place that cannot be written to (its "folder" is a file, which stops root as well): the
// write fails with an error line and makes nothing; the control beside it succeeds.
TEST_F (GrooveTemplateFileTest, AFailedWriteIsReported)
{
    auto notAFolder = writeText ("plain", "x");
    auto file = notAFolder.getChildFile ("Swing.fvlngroove");
    EXPECT_TRUE (GrooveTemplateFile::write (makeGroove (2, { { 1, 0.5f } }), file).failed());
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (log.hasError());

    EXPECT_TRUE (GrooveTemplateFile::write (makeGroove (2, { { 1, 0.5f } }), folder.getChildFile ("ok.fvlngroove")).wasOk());
}
