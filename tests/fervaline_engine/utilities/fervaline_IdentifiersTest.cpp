#include <gtest/gtest.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_engine
{

namespace
{
    juce::Array<juce::Identifier> getAllSharedIdentifiers()
    {
        juce::Array<juce::Identifier> all;
       #define FERVALINE_COLLECT_IDENTIFIER(constantName, text)  all.add (IDs::constantName);
        FERVALINE_SHARED_IDENTIFIERS (FERVALINE_COLLECT_IDENTIFIER)
       #undef FERVALINE_COLLECT_IDENTIFIER
        return all;
    }
}

TEST (SharedIdentifiers, EveryNameSurvivesAnXmlRoundTripLetterForLetter)
{
    auto all = getAllSharedIdentifiers();
    ASSERT_EQ (all.size(), 470);

    // Every name once as a node type and once as a property, as Edit files use them.
    juce::ValueTree root (IDs::EDIT);

    for (int i = 0; i < all.size(); ++i)
    {
        juce::ValueTree child (all[i]);
        child.setProperty (all[i], i, nullptr);
        root.appendChild (child, nullptr);
    }

    auto text = root.toXmlString();
    auto reread = juce::ValueTree::fromXml (text);
    ASSERT_TRUE (reread.isValid());
    ASSERT_EQ (reread.getNumChildren(), all.size());

    for (int i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (all[i].toString().toStdString());
        auto child = reread.getChild (i);
        EXPECT_EQ (child.getType().toString(), all[i].toString());
        ASSERT_EQ (child.getNumProperties(), 1);
        EXPECT_EQ (child.getPropertyName (0).toString(), all[i].toString());
        EXPECT_EQ ((int) child[all[i]], i);
    }
}

TEST (SharedIdentifiers, NamesDifferingOnlyInCaseAreDifferentIdentifiers)
{
    EXPECT_NE (IDs::NAME, IDs::name);
    EXPECT_NE (IDs::viewLeft, IDs::viewleft);
    EXPECT_NE (juce::Identifier ("Name"), IDs::NAME);
    EXPECT_EQ (juce::Identifier ("NAME"), IDs::NAME);
    EXPECT_EQ (IDs::TEXT_.toString(), "__TEXT");
}

TEST (SharedIdentifiers, NoNameIsDeclaredTwice)
{
    auto all = getAllSharedIdentifiers();
    juce::StringArray texts;

    for (auto& id : all)
        texts.add (id.toString());

    texts.removeDuplicates (false);
    EXPECT_EQ (texts.size(), all.size());
}

} // namespace fervaline_engine
