#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_EditElementRegister.h"

#include <gtest/gtest.h>

#include <map>

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    struct Element  : public EditElement
    {
        using EditElement::EditElement;
        juce::String getName() override         { return {}; }
        juce::String getDescription() override  { return {}; }
    };
}

class EditElementRegisterTest  : public EditTest {};

// Random adds and removes against a map as the model: probing runs, wrap-around at the table's
// end and the entries that move back into a removed entry's place all get exercised. Few
// project numbers and item numbers from a narrow range make ids collide in the table often.
TEST_F (EditElementRegisterTest, FindsWhatAMapWouldFindThroughAddsAndRemoves)
{
    auto edit = openMissing (projectNumber);
    EditElementRegister reg;
    std::map<juce::int64, EditElement*> model;
    juce::OwnedArray<Element> elements;
    juce::Random random (7);

    for (int step = 0; step < 20000; ++step)
    {
        ProjectItemID id (random.nextInt (3000), random.nextInt (3));

        if (random.nextInt (3) != 0 || elements.isEmpty())
        {
            auto* e = elements.add (new Element (*edit, id));
            reg.add (*e);

            if (id.isValid())
                model.emplace (id.getRawID(), e);  // the first keeps an id
        }
        else
        {
            auto* e = elements[random.nextInt (elements.size())];
            reg.remove (*e);

            if (auto found = model.find (e->itemID.getRawID()); found != model.end() && found->second == e)
                model.erase (found);
        }

        if (step % 97 == 0)
        {
            ASSERT_EQ (reg.size(), (int) model.size());

            for (int item = 0; item < 3000; ++item)
                for (int project = 0; project < 3; ++project)
                {
                    ProjectItemID probe (item, project);
                    auto found = model.find (probe.getRawID());
                    ASSERT_EQ (reg.find (probe), found != model.end() ? found->second : nullptr)
                        << "step " << step << " id " << probe.toString();
                }
        }
    }
}

TEST_F (EditElementRegisterTest, HoldsNoInvalidIdAndKeepsTheFirstOfTwo)
{
    auto edit = openMissing (projectNumber);
    EditElementRegister reg;
    Element none (*edit, {}), first (*edit, ProjectItemID (5, 1)), second (*edit, ProjectItemID (5, 1));

    reg.add (none);
    EXPECT_EQ (reg.size(), 0);
    EXPECT_EQ (reg.find ({}), nullptr);

    reg.add (first);
    reg.add (second);
    EXPECT_EQ (reg.find (ProjectItemID (5, 1)), &first);

    reg.remove (second);                    // holds no entry: nothing changes
    EXPECT_EQ (reg.find (ProjectItemID (5, 1)), &first);

    reg.remove (first);
    EXPECT_EQ (reg.find (ProjectItemID (5, 1)), nullptr);
    EXPECT_EQ (reg.size(), 0);

    // The Edit's own register followed the same elements.
    EXPECT_EQ (edit->findElementForID (ProjectItemID (5, 1)), &first);
}

} // namespace fervaline_test
