#include "../support/ComponentTestHelpers.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/edit/ID3Dialog.h"
#include "ui/propertypanels/ChoicePropertyComp.h"
#include "ui/propertypanels/OptionComp.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
// The genre table: the 148 names once each, ordered word by word without regard to case, and a
// name that continues another with more words before it. The last pair is the control: plain
// alphabetical order, which the word rule leaves alone.
TEST (ID3DialogGenres, TheTableIsSortedWordByWordLongerNamesFirst)
{
    auto& table = ID3Dialog::getGenreTable();
    EXPECT_EQ (table.size(), 148);

    auto unique = table;
    unique.removeDuplicates (true);
    EXPECT_EQ (unique.size(), 148);

    struct Case { const char* first; const char* second; };
    const Case cases[] =
    {
        { "Acid Jazz", "Acid" },
        { "Acid Punk", "Acid" },
        { "Folk-Rock", "Folk" },
        { "Folk", "Folklore" },
        { "Pop", "Pop/Funk" },
        { "Rock & Roll", "Rock" },
        { "Acid", "Blues" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + " before " + c.second);
        ASSERT_GE (table.indexOf (c.first), 0);
        ASSERT_GE (table.indexOf (c.second), 0);
        EXPECT_LT (table.indexOf (c.first), table.indexOf (c.second));
    }
}

//==============================================================================
class ID3DialogTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());

        if (! hasDisplay())
            FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

        StandardDialogueBoxSelectableClass::registerWith (registrations);
        record.artist = "Someone";
        record.title = "Song";
        record.date = "2019";
        record.genre = "Acid Jazz";
        record.trackNumber = "3";
    }

    void TearDown() override
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        WindowTest::TearDown();
    }

    fe::SelectableClass::Registrations registrations;
    fe::ID3VorbisMetadata record;
};

// "OK" writes the working copy back, with a year or track number whose leading number is not
// above 0 made empty; a real year and number stay (the control).
TEST_F (ID3DialogTest, OkStoresTheTagsAndEmptiesYearsAndNumbersWithoutALeadingNumber)
{
    struct Case { const char* year; const char* track; const char* storedYear; const char* storedTrack; };
    const Case cases[] =
    {
        { "abc",  "0",    "",     "" },
        { "0",    "12",   "",     "12" },
        { "2024", "7",    "2024", "7" },
        { "1999.0", "",   "1999", "" },      // as a number box sends it
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.year) + " / " + c.track);
        auto tags = record;
        ID3Dialog dialog (&tags);
        dialog.setProperty ("Year", c.year);
        dialog.setProperty ("Track number", c.track);
        dialog.setProperty ("Album", "Album X");
        EXPECT_EQ (tags.album, juce::String()) << "nothing reaches the record before OK";

        dialog.okButtonPressed();
        EXPECT_EQ (tags.date, juce::String (c.storedYear));
        EXPECT_EQ (tags.trackNumber, juce::String (c.storedTrack));
        EXPECT_EQ (tags.album, "Album X");
        EXPECT_EQ (tags.artist, "Someone");
    }
}

// "Cancel" (and the window's close button) leaves the caller's record as it was.
TEST_F (ID3DialogTest, CancelLeavesTheRecordUntouched)
{
    auto tags = record;
    ID3Dialog dialog (&tags);
    dialog.setProperty ("Artist", "Another");
    dialog.setProperty ("Year", "abc");
    dialog.closeButtonPressed();

    EXPECT_EQ (tags.artist, "Someone");
    EXPECT_EQ (tags.date, "2019");
    EXPECT_FALSE (dialog.isVisible());
}

// Genres are chosen by their shown name and stored by their English one; a stored name that is
// not in the table reads as an empty choice, and so does a shown name outside the list.
TEST_F (ID3DialogTest, GenresAreShownTranslatedAndStoredInEnglish)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n\"Acid Jazz\" = \"Saurer Jazz\"\n"
                                                                            "\"Folklore\" = \"Volkskunde\"\n", false));
    auto tags = record;
    ID3Dialog dialog (&tags);
    EXPECT_EQ (dialog.getProperty ("Genre").toString(), "Saurer Jazz");

    auto* genreRow = dynamic_cast<ChoicePropertyComp*> (dialog.getPropertySet().findComponent ("Genre"));
    ASSERT_NE (genreRow, nullptr);
    EXPECT_TRUE (genreRow->getOptionButton().getChoices().contains ("Volkskunde"));

    dialog.setProperty ("Genre", "Volkskunde");
    EXPECT_EQ (dialog.getProperty ("Genre").toString(), "Volkskunde");
    dialog.okButtonPressed();
    EXPECT_EQ (tags.genre, "Folklore");

    auto unknown = record;
    unknown.genre = "Chiptune";
    ID3Dialog other (&unknown);
    EXPECT_EQ (other.getProperty ("Genre").toString(), juce::String());
    other.setProperty ("Genre", "Not listed");
    other.okButtonPressed();
    EXPECT_EQ (unknown.genre, juce::String());
    EXPECT_TRUE (other.getProperty ("No such row").isVoid());
}

} // namespace fervaline_test
