/*
 * Edits a set of audio file tags in a modal dialog. The rows read and write a working copy through
 * getProperty and setProperty, and pressing OK tidies that copy and writes it to the caller's
 * record, while closing leaves the record alone. Genres are held in English in the tags but shown
 * translated, through two lists that share one order. editTagsOfCurrentEdit wraps this for the
 * current Edit, and finds out whether anything changed by comparing the tags before and after.
 */
#include "ID3Dialog.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../propertypanels/PropertyId.h"

#include <tuple>

using namespace fervaline_engine;

namespace
{
    const char* const artistRow = "Artist";
    const char* const titleRow = "Title";
    const char* const albumRow = "Album";
    const char* const yearRow = "Year";
    const char* const trackNumberRow = "Track number";
    const char* const genreRow = "Genre";
    const char* const commentRow = "Comment";

    // The ID3v1 list (0 to 79) and its extensions (80 to 147), spelled as the list spells them,
    // but for 133, whose old name is a slur: it is shown as taggers show it today.
    const char* const genres[] =
    {
        "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
        "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
        "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk",
        "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
        "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
        "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
        "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes",
        "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
        "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass",
        "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic",
        "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove",
        "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle",
        "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore",
        "Terror", "Indie", "BritPop", "Afro-Punk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover",
        "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Thrash Metal", "Anime", "JPop", "Synthpop"
    };

    // Spaces and hyphens both separate words, so "Hip-Hop" gives "Hip" and "Hop". Other signs stay
    // within a word: "Jazz+Funk" is one word. Runs of separators leave no empty words.
    juce::StringArray splitIntoWords (const juce::String& name)
    {
        juce::StringArray words;
        words.addTokens (name, " -", {});
        words.removeEmptyStrings();
        return words;
    }

    /** Word by word, ignoring case; when one name runs out of words first, the longer name
        (which continues it) comes first. */
    bool comesBefore (const juce::String& a, const juce::String& b)
    {
        auto wa = splitIntoWords (a), wb = splitIntoWords (b);

        for (int i = 0; i < juce::jmin (wa.size(), wb.size()); ++i)
            if (auto c = wa[i].compareIgnoreCase (wb[i]); c != 0)
                return c < 0;

        // Reached when the shared words are equal. "Acid Jazz" and "Acid" share "Acid", and 2 > 1
        // puts "Acid Jazz" first. Two equal names give false both ways, as the sort requires.
        return wa.size() > wb.size();
    }

    /** A year or track number stays only when its leading number is above 0. */
    juce::String keepIfPositive (const juce::String& text)
    {
        // The text is kept whole, not cut to its number: "3/12" starts with 3 and stays "3/12",
        // while "0", "-5" and an empty text all become empty.
        auto trimmed = text.trim();
        return juce::CharacterFunctions::isDigit (trimmed[0]) && trimmed.getIntValue() > 0 ? trimmed : juce::String();
    }
}

//==============================================================================
ID3Dialog::ID3Dialog (ID3VorbisMetadata* recordToEdit)
    : OkCancelDialogBox (TRANS ("ID3/Vorbis info"), TRANS ("Cancel"), TRANS ("OK"), 8, 12, 50),
      record (recordToEdit)
{
    // With a null record the dialog starts from default tags, and OK has nothing to write to. A
    // record that is given must outlive the dialog, which keeps the pointer until OK.
    if (record != nullptr)
        working = *record;

    // Filled in the table's order, so one index means the same genre in both lists; getProperty
    // and setProperty depend on that. Sorting the translated names would break the match.
    for (auto& name : getGenreTable())
        genreNames.add (TRANS (name));

    auto& set = getPropertySet();
    set.addStringProperty (artistRow, {}, 0, 0, 8, 1, false, false, 2.0f);
    set.addStringProperty (titleRow, {}, 0, 1, 8, 1, false, false, 2.0f);
    set.addStringProperty (albumRow, {}, 0, 2, 8, 1, false, false, 2.0f);
    // Year and track number may be set to 0 here; okButtonPressed turns that into an empty tag.
    set.addNumberProperty (yearRow, {}, 0, 3, 8, 1, true, false, 2.0f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 9999.0, 1.0, 1.0);
    set.addNumberProperty (trackNumberRow, {}, 0, 4, 8, 1, true, false, 2.0f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 255.0, 1.0, 1.0);
    set.addChoiceProperty (genreRow, genreNames, {}, 0, 5, 8, 1, nullptr);
    set.addStringProperty (commentRow, {}, 0, 6, 8, 4, true, false, 2.0f);
    createContent();
}

const juce::StringArray& ID3Dialog::getGenreTable()
{
    // Built and sorted on the first call, then shared by every dialog.
    static const juce::StringArray table = []
    {
        juce::StringArray names (genres, (int) std::size (genres));
        std::stable_sort (names.begin(), names.end(), comesBefore);
        return names;
    }();

    return table;
}

void ID3Dialog::editTagsOfCurrentEdit()
{
    // With no window, no content or no open Edit there is nothing to tag, and the command ends
    // quietly.
    auto* window = MainWindow::getFirstMainWindow();
    auto* content = window != nullptr ? window->getContent() : nullptr;
    auto* edit = content != nullptr ? content->getCurrentEdit() : nullptr;

    if (edit == nullptr)
        return;

    // Two copies: the dialog writes to the first, the second stays as the state to compare with.
    auto tags = edit->getID3VorbisMetadata();
    const auto before = tags;

   #if JUCE_MODAL_LOOPS_PERMITTED
    // The dialog lives on the stack and points to tags, so it has to run its own modal loop here
    // and finish before the comparison. Where modal loops aren't permitted no dialog opens, the
    // two copies stay equal and nothing is stored.
    ID3Dialog dialog (&tags);
    dialog.launch();
    dialog.runModalLoop();
   #endif

    // Cancel leaves the copy as it was; the Edit keeps its tags.
    if (std::tie (tags.artist, tags.title, tags.album, tags.date, tags.genre, tags.comment, tags.trackNumber)
          != std::tie (before.artist, before.title, before.album, before.date, before.genre, before.comment, before.trackNumber))
        edit->setID3VorbisMetadata (tags);
}

//==============================================================================
juce::String* ID3Dialog::findField (const juce::String& name)
{
    // Returns a pointer into the working copy, so a caller can read or assign through it. Genre is
    // left out, as it needs translating, and gets null like an unknown name; both callers deal
    // with genre first.
    if (isRow (name, artistRow))        return &working.artist;
    if (isRow (name, titleRow))         return &working.title;
    if (isRow (name, albumRow))         return &working.album;
    if (isRow (name, yearRow))          return &working.date;
    if (isRow (name, trackNumberRow))   return &working.trackNumber;
    if (isRow (name, commentRow))       return &working.comment;
    return nullptr;
}

juce::var ID3Dialog::getProperty (const juce::String& name)
{
    // A genre that isn't in the table gives index -1, for which a StringArray returns an empty
    // string. The box then shows nothing, but the working copy keeps its genre unless another is
    // chosen.
    if (isRow (name, genreRow))
        return genreNames[getGenreTable().indexOf (working.genre)];

    if (auto* field = findField (name))
        return *field;

    return {};
}

void ID3Dialog::setProperty (const juce::String& name, const juce::var& value)
{
    if (isRow (name, genreRow))
    {
        // The way back from the shown name to the English one; a text that isn't among the names
        // stores an empty genre.
        working.genre = getGenreTable()[genreNames.indexOf (value.toString())];
        return;
    }

    // Text that doesn't start with a digit goes through unchanged, so clearing a number box clears
    // the tag.
    auto text = value.toString();

    // Number boxes send "2024.0": the tag is the whole number.
    if ((isRow (name, yearRow) || isRow (name, trackNumberRow)) && juce::CharacterFunctions::isDigit (text.trim()[0]))
        text = juce::String (text.getIntValue());

    if (auto* field = findField (name))
        *field = text;
}

void ID3Dialog::okButtonPressed()
{
    // Done on OK rather than while typing, and also applied to values the user never touched: a
    // record that came in with the year "0" leaves with an empty one, which editTagsOfCurrentEdit
    // then sees as a change.
    working.date = keepIfPositive (working.date);
    working.trackNumber = keepIfPositive (working.trackNumber);

    if (record != nullptr)
        *record = working;

    // Ends the modal loop. Closing returns the same 0, so the result doesn't tell OK from Cancel;
    // the record's contents do.
    exitModalState (0);
    setVisible (false);
}

void ID3Dialog::closeButtonPressed()
{
    // The working copy is dropped with the dialog, and the record keeps what it had.
    exitModalState (0);
    setVisible (false);
}
