/*
 * Covers the parts beneath the property rows: the hashed keys, the value strings that pair a
 * number with its text, the set that files rows under sections, and the panel that lays them out.
 * Thing and ThingClass are a minimal object and its panel class, so a row can send and fetch a
 * value through the real registration. CountingRow stands in for a row with an editor and counts
 * its refreshes. The key tests use plain texts, and the set and panel tests need no selected
 * object.
 */
#include "support/fervaline_TestSupport.h"

#include "ui/propertypanels/PropertyRequests.h"
#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"
#include "ui/propertypanels/UIPropertyPanel.h"

namespace fervaline_test
{

namespace
{
    struct Thing  : public fervaline_engine::Selectable
    {
        // Rows that select this object learn of its end here, which is how their selection empties
        // in the test of a dying object.
        ~Thing() override                   { notifyListenersOfDeletion(); }
        juce::String getDescription() override  { return "Thing"; }
        int level = 0;
    };

    struct ThingClass  : public SelectableClassWithPropertyPanel
    {
        void setProperty (const SetPropertyRequest& r) override
        {
            // A change goes to all selected Things, while getProperty answers from the first
            // alone.
            if (r.id == PropertyId ("Level"))
                for (auto* t : fervaline_engine::getSelectablesOfType<Thing> (r.selection))
                    t->level = r.value;
        }

        juce::var getProperty (const GetPropertyRequest& r) override
        {
            if (auto* t = dynamic_cast<Thing*> (r.selection.getFirst()); t != nullptr && r.id == PropertyId ("Level"))
                return t->level;

            // A void value means there is no answer: the key is unknown, or the selection has no
            // Thing at its front.
            return {};
        }
    };

    // Makes a row without an editor, so a test can see how often the row was asked to refresh.
    struct CountingRow  : public PropertyComp
    {
        using PropertyComp::PropertyComp;
        void refresh() override     { ++refreshes; }
        int refreshes = 0;
    };
}

//==============================================================================
TEST (PropertyPanelsTest, KeysAreEqualByTheirTextAndShowTheirMenuMarkAfterTranslation)
{
    EXPECT_TRUE (PropertyId ("Delete") == PropertyId (juce::String ("Delete")));
    EXPECT_FALSE (PropertyId ("Delete") == PropertyId ("Delete<p>"));
    EXPECT_TRUE (PropertyId ("Set Program<p>").endsWithMenuMark());
    EXPECT_EQ (PropertyId ("").getHash(), 0u);

    // JUCE takes ownership of the mappings and uses them for the whole program, so they must be
    // reset below or later tests would see translated keys.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n\"Set Program\" = \"Programm\"\n\"Name\" = \"Nom\"", false));
    // The mapping holds "Set Program" without the mark, so the mark has to be taken off for the
    // lookup and put back after it.
    EXPECT_EQ (PropertyId ("Set Program<p>").getDisplayText(), "Programm<p>");
    EXPECT_EQ (PropertyId ("Name").getDisplayText(), "Nom");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (PropertyId ("Set Program<p>").getDisplayText(), "Set Program<p>");
}

TEST (PropertyPanelsTest, NoTwoKeyTextsShareAHash)
{
    // The fixed keys and the texts of a translation (keys are shown translated).
    auto texts = PropertyId::getFixedKeyTexts();
    juce::LocalisedStrings translation (juce::String::fromUTF8 ("language: Test\n\"Name\" = \"Nom\"\n\"Location\" = \"Emplacement\"\n"
                                                          "\"Template\" = \"Mod\u00e8le\"\n\"Delete\" = \"Supprimer\""), false);

    // Adds the key, its translation and the key with a menu mark, since any of these can be hashed
    // as a key text.
    for (auto& key : translation.getMappings().getAllKeys())
        texts.addArray ({ key, translation.getMappings()[key], key + "<p>" });

    EXPECT_GT (texts.size(), 10);
    EXPECT_TRUE (PropertyId::findHashClashes (texts).isEmpty()) << PropertyId::findHashClashes (texts).joinIntoString (", ");

    // Control: two texts of one hash (h = h * 101 + c) are found: one less in the first
    // character is 101 more in the second.
    const juce::String first ("Ab");
    // "Ab" hashes to 65 * 101 + 98 = 6663, and this text to 64 * 101 + 199 = 6663.
    const auto second = juce::String::charToString ('@') + juce::String::charToString ((juce::juce_wchar) ('b' + 101));
    ASSERT_EQ (PropertyId (first).getHash(), PropertyId (second).getHash());
    EXPECT_EQ (PropertyId::findHashClashes (juce::StringArray (first, juce::String ("Name"), second)), juce::StringArray ("Ab | " + second));
    EXPECT_TRUE (PropertyId (first) == PropertyId (second));     // equality is the hash alone
}

TEST (PropertyPanelsTest, NumericValuesCarryTheirNumberThenTheQuotedText)
{
    struct Case { juce::var value; juce::String expected; };
    // The first argument of makeDecibelValueVar sets the decimals and the last is the floor. At or
    // below the floor the text becomes "-INF dB", but the number is kept, as -120 shows. Quotes
    // already around a text are not doubled.
    const Case cases[] = {
        { makeQuotedTextAndValueVar ("-6.02 dB", -6.02f),      "-6.02\"-6.02 dB\"" },
        { makeQuotedTextAndValueVar ("\"Quoted\"", 1.0f),     "1\"Quoted\"" },
        { makeQuotedTextAndValueVar ("", 0.5f),                "0.5\"\"" },
        { makeDecibelValueVar (2, -6.0f, -100.0f),             "-6\"-6.00 dB\"" },
        { makeDecibelValueVar (1, 3.0f, -100.0f),              "3\"+3.0 dB\"" },
        { makeDecibelValueVar (2, -100.0f, -100.0f),           "-100\"-INF dB\"" },
        { makeDecibelValueVar (2, -120.0f, -100.0f),           "-120\"-INF dB\"" },
    };

    for (auto& c : cases)
    {
        EXPECT_TRUE (c.value.isString());
        EXPECT_EQ (c.value.toString(), c.expected);

        // A reader splits at the first quote: the number before, the text up to the last character.
        auto text = c.value.toString();
        auto quote = text.indexOfChar ('"');
        EXPECT_EQ (text.substring (0, quote).getFloatValue(), c.expected.upToFirstOccurrenceOf ("\"", false, false).getFloatValue());
    }
}

TEST (PropertyPanelsTest, RowsGoToTheSectionInForceAndCopiesShareThem)
{
    auto set = std::make_unique<PropertyCompSet> (fervaline_engine::SelectableList());
    auto* first = new CountingRow ("A", {}, {});
    auto* second = new CountingRow ("B", {}, {});
    auto* third = new CountingRow ("C", {}, {});

    // The numbers are the column, row, width and height on the grid.
    set->addComponent (first, 0, 0, 8, 1);
    set->addSection ("One");
    set->addSection ("Two");
    set->addComponent (second, 8, 4, 8, 3);
    // Returns to section 0, the unnamed one in force before any addSection, without removing "One"
    // and "Two".
    set->resetSection();
    set->addComponent (third, 0, 1, 8, 1);

    EXPECT_EQ (set->getNumTabs(), 3);
    EXPECT_EQ (first->section, 0);
    EXPECT_EQ (second->section, 2);
    EXPECT_EQ (third->section, 0);
    EXPECT_EQ (set->getSectionName (2), "Two");
    EXPECT_EQ (set->getSectionName (0), "");
    EXPECT_EQ (set->getSectionName (3), "");
    // The lowest row decides: "B" starts at grid row 4 and is 3 high, so 4 + 3 = 7.
    EXPECT_EQ (set->getNumRows(), 7);
    EXPECT_EQ (set->findComponent ("B"), second);
    EXPECT_EQ (set->findComponent ("b"), nullptr);
    EXPECT_EQ (set->getComponent (3), nullptr);

    PropertyCompSet copy (*set);
    // The original goes first, so reading a name through the copy proves that the rows outlive the
    // set that took them.
    set = nullptr;
    ASSERT_EQ (copy.getNumComponents(), 3);
    EXPECT_EQ (copy.getComponent (1)->getName(), "B");
}

TEST (PropertyPanelsTest, ARowAsksThePanelClassAndForgetsAnObjectThatDies)
{
    // Without this registration the row would find no panel class for a Thing and could neither
    // read nor send "Level".
    fervaline_engine::SelectableClass::Registrations registrations;
    registrations.add<ThingClass, Thing>();

    auto thing = std::make_unique<Thing>();
    thing->level = 4;
    PropertyComp::Ptr row (new CountingRow ("Level", "The level$mastervolume", { thing.get() }));

    EXPECT_EQ ((int) row->getValue(), 4);
    row->setValue (9);
    EXPECT_EQ (thing->level, 9);
    EXPECT_TRUE (PropertyComp::Ptr (new CountingRow ("Other", {}, { thing.get() }))->getValue().isVoid());

    // A burst of change notices gives one refresh.
    auto& counting = static_cast<CountingRow&> (*row);
    for (int i = 0; i < 3; ++i)
        thing->sendChangeCallbackToListeners();

    // The three notices have to be delivered before counting, because the refresh is run from the
    // message queue.
    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_EQ (counting.refreshes, 1);

    // Deletes the Thing while the row still selects it; the row must drop it rather than keep a
    // dangling pointer.
    thing = nullptr;
    EXPECT_TRUE (row->getSelection().isEmpty());
    EXPECT_TRUE (row->getValue().isVoid());
    row->setValue (1);      // nothing to send it to
}

TEST (PropertyPanelsTest, ThePanelLaysRowsOnItsGridAndShowsOneSection)
{
    PropertyCompSet set ({});
    auto* a = new CountingRow ("A", {}, {});
    auto* b = new CountingRow ("B", {}, {});
    set.addComponent (a, 0, 0, 16, 1);
    set.addSection ("More");
    set.addComponent (b, 16, 1, 16, 2);

    // Gives 32 columns, 8 rows and one extra row of offset at the top, hence 9 rows in the height
    // below.
    UIPropertyPanel panel (set, 32, 8, 1);
    EXPECT_EQ (a->refreshes, 1);
    EXPECT_TRUE (a->isVisible());
    EXPECT_FALSE (b->isVisible());

    // 330 / 32 = 10.3125 a column, 180 / 9 = 20 a row; 2 px off each side.
    panel.setBounds (0, 0, 330, 180);
    // The offset moves grid row 0 down to y = 20. Sixteen columns end at 16 * 10.3125 = 165, so
    // "A" runs from 0 + 2 to 165 - 2 = 163.
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int>::leftTopRightBottom (2, 20, 163, 40));
    // "B" starts at column 16, 165 + 2 = 167, and covers grid rows 1 and 2, which the offset moves
    // to 40 and 80.
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int>::leftTopRightBottom (167, 40, 328, 80));

    panel.setCurrentSection (1);
    EXPECT_FALSE (a->isVisible());
    EXPECT_TRUE (b->isVisible());

    panel.refreshAllProperties();
    EXPECT_EQ (b->refreshes, 2);
    // Three grid rows are in use, as "B" ends at 1 + 2, and the offset adds a fourth, at 23 pixels
    // each.
    EXPECT_EQ (panel.getIdealHeight(), 23 * 4);

    // The top offset band lets clicks through.
    EXPECT_FALSE (panel.hitTest (10, 20));
    // A grid row is 20 pixels high here, and y = 20 still counts as part of the band, so 21 is the
    // first row of pixels that is hit.
    EXPECT_TRUE (panel.hitTest (10, 21));
}

} // namespace fervaline_test
