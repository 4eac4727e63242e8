/*
 * Writes damaged, foreign, oversized and absent rack files, hands them to the rack list of an
 * empty edit, and checks the return value, the rack count, the error log and the shown warning.
 * The fixture's helpers build the files in the application data folder and flatten the warnings
 * into searchable strings. A control import then shows that sound files on the near side of the
 * limits are still accepted. The last test runs its import in a child process, where only the exit
 * code reports the outcome.
 */
#include "fervaline_RackTestSupport.h"
#include "fervaline_engine/plugins/racks/fervaline_RackFileReader.h"
#include "fervaline_engine/utilities/fervaline_ErrorLog.h"

namespace fervaline_test
{

using namespace fervaline_engine;

// Rack files dropped on a window come from anywhere: each is read within bounds, and one that is
// refused adds nothing and says why, naming the file.
class RackFileReaderTest  : public RackTest
{
protected:
    void SetUp() override
    {
        RackTest::SetUp();
        edit = openEdit ("<EDIT/>");
    }

    juce::File writeRack (const juce::String& name, const void* data, size_t size)
    {
        // Data is appended, so an older file of this name has to go first. The explicit create
        // matters for zero bytes: the file then exists and is empty, which is a different case
        // from a missing one.
        auto f = appDataFolder.getChildFile (name);
        f.deleteFile();
        f.create();
        f.appendData (data, size);
        return f;
    }

    juce::File writeRack (const juce::String& name, const juce::String& text)
    {
        return writeRack (name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    /** A rack file whose root's start tag is short beside what follows it, so that every cut
        of it lands among the children. */
    juce::String goodRackText()
    {
        // The rack is built in the edit under test only to get genuine text. It is removed again
        // before returning, because the callers count imported racks from zero.
        auto rack = racks().addNewRack();
        rack->name = "Good";
        rack->addFilter (newChainTest(), true, 0.2f, 0.5f);
        rack->addFilter (newChainTest(), false, 0.7f, 0.5f);
        auto text = rack->createStateCopy().toXmlString();
        racks().removeRackType (rack.get());
        return text;
    }

    /** A sparse file one byte over the cap. */
    juce::File writeOversizeRack()
    {
        auto f = appDataFolder.getChildFile ("huge.fvlnrack");
        juce::FileOutputStream out (f);
        // Seeking to the cap and writing one byte gives a length of maxFileBytes + 1 without
        // writing the content before it. The stream's destructor flushes and closes the file on
        // return.
        out.setPosition (RackFileReader::maxFileBytes);
        out.writeByte ('>');
        return f;
    }

    juce::StringArray warnings() const
    {
        juce::StringArray s;

        for (auto& item : services.getShownItems())
            if (item.kind == "warning")
                s.add (item.title + ": " + item.text);

        return s;
    }
};

//==============================================================================
TEST_F (RackFileReaderTest, HostileRackFilesAddNothingAndSayWhy)
{
    const auto good = goodRackText();
    const auto bytes = good.getNumBytesAsUTF8();
    // The shortest cut keeps a quarter of the text, so more than 600 bytes leaves at least 150,
    // enough to get past the root's start tag.
    ASSERT_GT (bytes, 600u);

    // The root counts as the first level, so depth - 1 inner elements are opened and closed:
    // nested (257) is one RACKFILTER around 256 A elements.
    auto nested = [] (int depth)
    {
        return juce::String ("<RACKFILTER id=\"c1\">") + juce::String::repeatedString ("<A>", depth - 1)
                + juce::String::repeatedString ("</A>", depth - 1) + "</RACKFILTER>";
    };

    // 0xc3 announces a two-byte character but 0x28 cannot continue one, and 0xff occurs nowhere in
    // UTF-8. The length passed on below is sizeof minus one, which leaves out the terminating
    // null.
    const char brokenUtf8[] = "<RACKFILTER id=\"c2\" name=\"\xc3\x28\"><\xff/></RACKFILTER>";

    struct Case { const char* name; juce::File file; const char* reason; };
    // The files are written while this table is built, before the first import, so each needs its
    // own name. The unquoted value is expected to be reported as a missing id rather than as
    // broken XML.
    const Case cases[] =
    {
        { "a quarter",              writeRack ("q1.fvlnrack", good.toRawUTF8(), bytes / 4),              "is not a rack file (" },
        { "a half",                 writeRack ("q2.fvlnrack", good.toRawUTF8(), bytes / 2),              "is not a rack file (" },
        { "three quarters",         writeRack ("q3.fvlnrack", good.toRawUTF8(), bytes * 3 / 4),          "is not a rack file (" },
        { "no bytes",               writeRack ("empty.fvlnrack", ""),                                    "is not a rack file" },
        { "another root",           writeRack ("edit.fvlnrack", "<EDIT><TRACK/></EDIT>"),                "its root is EDIT" },
        { "257 deep",               writeRack ("deep.fvlnrack", nested (257)),                           "nested more than 256" },
        { "broken UTF-8",           writeRack ("utf.fvlnrack", brokenUtf8, sizeof (brokenUtf8) - 1),     "is not a rack file" },
        { "a value without quotes", writeRack ("quotes.fvlnrack", "<RACKFILTER id=c3 name=\"x\"/>"),    "has no id" },
        { "over the size",          writeOversizeRack(),                                                 "larger than 64 MB" },
        { "missing",                appDataFolder.getChildFile ("none.fvlnrack"),                       "could not be read" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh capture and a cleared list in each round keep the error and the warning of one
        // case from satisfying the checks of the next.
        LogCapture log;
        services.clearShownItems();

        EXPECT_FALSE (racks().importRackFiles ({ c.file }));
        EXPECT_EQ (racks().size(), 0);
        EXPECT_TRUE (log.hasError());

        const auto shown = warnings().joinIntoString ("|");
        EXPECT_TRUE (shown.startsWith ("Import rack: ")) << shown;
        EXPECT_TRUE (shown.contains (c.file.getFullPathName())) << shown;
        EXPECT_TRUE (shown.contains (c.reason)) << shown;
    }

    // Control: the whole file is a rack, and one depth less than refused is read.
    services.clearShownItems();
    EXPECT_TRUE (racks().importRackFiles ({ writeRack ("whole.fvlnrack", good), writeRack ("deepest.fvlnrack", nested (256)) }));
    EXPECT_EQ (racks().size(), 2);
    EXPECT_TRUE (warnings().isEmpty()) << warnings().joinIntoString ("|");
    // The id attribute is hexadecimal text, so "c1" is found as 0xc1. The files are added in the
    // order given, which makes rack 0 the whole file with its two plug-ins.
    ASSERT_NE (racks().getRackTypeForID (0xc1), nullptr);
    EXPECT_EQ (racks().getRackType (0)->getFilters().size(), 2);
}

// In a child process, so that a crash is seen rather than suffered: a file nested 100,000 deep
// and one over the size cap are refused together with a good rack, which is added.
TEST_F (RackFileReaderTest, ADeepAndAnOversizeFileDroppedWithAGoodOneAddOnlyTheGoodOne)
{
    // In this style the child starts the test program afresh and runs this test up to the exit
    // check, instead of carrying on from a fork of the current process.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    auto run = [this]
    {
        auto deep = writeRack ("deep.fvlnrack", "<RACKFILTER id=\"d1\">" + juce::String::repeatedString ("<A>", 100000) + "</RACKFILTER>");
        auto good = writeRack ("good.fvlnrack", goodRackText());
        const bool added = racks().importRackFiles ({ deep, writeOversizeRack(), good });
        const auto shown = warnings().joinIntoString ("|");

        // One added file out of three is enough for a true result. The rack count is 1 only
        // because goodRackText() took its own rack out again.
        const bool asExpected = added && racks().size() == 1 && racks().getRackTypeForID (0xd1) == nullptr
                                  && shown.contains (deep.getFullPathName()) && shown.contains ("huge.fvlnrack")
                                  && ! shown.contains (good.getFullPathName());
        // Leaves at once, without destructors or exit handlers, so nothing in the teardown can
        // change the code that carries the result.
        std::_Exit (asExpected ? 0 : 1);
    };

    EXPECT_EXIT (run(), ::testing::ExitedWithCode (0), "");
}

} // namespace fervaline_test
