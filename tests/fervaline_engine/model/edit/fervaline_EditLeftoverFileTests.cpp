#include "fervaline_EditFileTestFixture.h"

#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>

using namespace fervaline_engine;

namespace
{
    class EditLeftoverFiles  : public fervaline_test::EditFileTest {};
}

// A save killed mid-write leaves ".<name>.writing_XXXXXX" beside the Edit; the next open removes
// exactly those, and nothing of another name (the near misses are the control).
TEST_F (EditLeftoverFiles, OpeningRemovesOnlyTheWritersOwnTemporaryFiles)
{
    auto edit = writeFile (sampleEditText());
    const auto name = edit.getFileName();

    struct Case { juce::String fileName; bool removed; bool recent = false; };
    const Case cases[] = {
        { "." + name + ".writing_a1B2c3",   true },
        { "." + name + ".writing_NOWNOW",   false, true },   // may be a save still running
        { "." + name + ".writing_ZZZZZZ",   true },
        { "." + name + ".writing_a1B2c",    false },   // five characters
        { "." + name + ".writing_a1B2c34",  false },   // seven
        { "." + name + ".writing_a1-2c3",   false },   // not mkstemp's letters
        { name + ".writing_a1B2c3",         false },   // not hidden
        { ".other.fervalineedit.writing_a1B2c3", false },
        { "." + name + ".old",              false },
    };

    for (auto& c : cases)
    {
        auto f = edit.getSiblingFile (c.fileName);
        f.replaceWithText ("<EDIT><TRA");

        if (! c.recent)
            f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5));
    }

    // A link of the writer's name leads elsewhere: it stays, and so does what it leads to.
    auto target = edit.getSiblingFile ("keep.txt");
    target.replaceWithText ("mine");
    auto link = edit.getSiblingFile ("." + name + ".writing_LINK00");
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    {
        auto opened = open (edit);
        ASSERT_NE (opened, nullptr);
    }

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        EXPECT_EQ (edit.getSiblingFile (c.fileName).exists(), ! c.removed);
    }

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "mine");
}
