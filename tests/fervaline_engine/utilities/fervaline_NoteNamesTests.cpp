#include <gtest/gtest.h>

#include <fervaline_engine/utilities/fervaline_NoteNames.h>

namespace fervaline_engine
{

TEST (NoteNames, AKeyNameInAnySpellingGivesItsNoteFromMiddleCAndAnythingElseMiddleC)
{
    struct Case { const char* text; int expected; };
    const Case cases[] =
    {
        { "C",       60 },
        { "Db",      61 },      // the flat form of 61
        { "C#",      61 },
        { "C# / Db", 61 },      // the form the menus show
        { "B",       71 },
        { "Bb",      70 },
        { "H",       60 },      // names no key
        { "",        60 },
        { "c#",      60 },      // case matters
        { "C#/Db",   60 },      // only the spaced form is a spelling
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (getKeyIndexFromNoteName (c.text), c.expected);
    }

    EXPECT_EQ (getNoteNameSpellings (61), juce::StringArray ({ "C#", "Db", "C# / Db" }));
    EXPECT_EQ (getNoteNameSpellings (72), juce::StringArray ({ "C" }));

    const auto keys = getKeyNames();
    ASSERT_EQ (keys.size(), 12);
    EXPECT_EQ (keys[0], "C");
    EXPECT_EQ (keys[1], "C# / Db");
    EXPECT_EQ (keys[11], "B");

    // Every key name leads back to its own note.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (getKeyIndexFromNoteName (keys[i]), 60 + i) << keys[i];
}

} // namespace fervaline_engine
