/*
 * Checks that an Edit cannot end up as a clip inside itself, whether directly, through other Edits
 * or when loaded from a file. The fixture writes small Edit files into a listed project, and the
 * tests build graphs of Edits that name each other by item ID. An Edit's ID exists only once its
 * item is made, so sources are created before their users, and a loop needs a file to be rewritten
 * afterwards. The graph is then queried through EditClip's static functions or by loading an Edit,
 * whose warning is read back from the headless services installed for the test.
 */
#include "../../project/fervaline_ProjectTestFixture.h"
#include "fervaline_engine/model/clips/fervaline_ClipFactory.h"
#include "fervaline_engine/model/clips/fervaline_EditClip.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/project/fervaline_Project.h"
#include "fervaline_engine/selection/fervaline_SelectableUpdateTimer.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

using namespace fervaline_engine;

namespace fervaline_test
{

class EditClipSources  : public ProjectTest
{
protected:
    HeadlessApplicationServices services;
    ApplicationServices* previousServices = nullptr;
    Project::Ptr project;

    void SetUp() override
    {
        ProjectTest::SetUp();
        // The returned pointer is kept so that TearDown can put it back; the services are a member
        // of the test object, and the global pointer must not outlive them.
        previousServices = ApplicationServices::setInstance (&services);
        SelectableUpdateTimer::getInstance();
        project = makeListedProject();
        ASSERT_NE (project, nullptr);
    }

    void TearDown() override
    {
        // The project is let go while the test's own services are still installed.
        project = nullptr;
        ApplicationServices::setInstance (previousServices);
        ProjectTest::TearDown();
    }

    /** An Edit item of the project whose only track holds edit clips of the given sources. */
    ProjectItem::Ptr makeEdit (const juce::String& name, const juce::Array<ProjectItemID>& sources, double length = 10.0,
                               const juce::String& rawContent = {})
    {
        juce::String content (rawContent);

        // Raw content replaces the generated XML entirely, so the sources are ignored when it is
        // given.
        if (content.isEmpty())
        {
            content = "<EDIT><TRACK mediaId=\"1/1\">";

            for (auto& s : sources)
                content << "<CLIP type=\"edit\" source=\"" << s.toString() << "\" start=\"0\" length=\"1\"/>";

            content << "</TRACK></EDIT>";
        }

        auto item = project->createNewItem (makeFile (project->getDirectory().getChildFile (name + ".fervalineedit"), content),
                                            "edit", name, {}, 1, false);

        // The length is set on the item and not derived from its clips: the default is 10 although
        // each clip written ends at 1.
        if (item != nullptr)
            item->setLength (length);

        return item;
    }

    // Rewrites the file behind an existing item and leaves its ID alone, which lets an Edit name
    // itself or one made later.
    void setContent (ProjectItem& item, const juce::String& content)
    {
        item.getSourceFile().replaceWithText (content);
    }
};

TEST_F (EditClipSources, AnEditThatContainsTheTargetOrIsItIsRefused)
{
    auto a = makeEdit ("A", {});
    auto b = makeEdit ("B", { a->getID() });            // B uses A
    auto c = makeEdit ("C", { b->getID() });            // C uses B, so A further down
    auto d = makeEdit ("D", {});
    auto empty = makeEdit ("Empty", {}, 0.0);
    // The broken file gets a length above zero, so its case cannot be mistaken for that of the
    // item of no length.
    auto unreadable = makeEdit ("Broken", {}, 5.0, "this is not an edit");
    ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr && d != nullptr && empty != nullptr && unreadable != nullptr);

    const auto containsIt = "You can't add an Edit which contains this Edit as a clip to itself";

    // The source is the Edit to be used as a clip, the target the Edit that would hold it. The
    // direction matters: A into C is allowed although C already holds A, while C into A would
    // close a loop.
    struct Case { const char* what; ProjectItemID source, target; juce::String error; };
    const Case cases[] = {
        { "B into A: B holds A",          b->getID(), a->getID(), containsIt },
        { "C into A: through B",          c->getID(), a->getID(), containsIt },
        { "A into itself",                a->getID(), a->getID(), containsIt },
        { "A into C: no loop",            a->getID(), c->getID(), "" },
        { "D into A",                     d->getID(), a->getID(), "" },
        { "an item of no length",         empty->getID(), a->getID(), "" },
        { "an unknown item",              ProjectItemID (12345, project->getProjectId()), a->getID(), "" },
        { "no source",                    ProjectItemID(), a->getID(), "" },
        { "an unreadable file",           unreadable->getID(), a->getID(), "Unable to load Edit from source file" },
    };

    // This c hides the Edit item of the same name, whose ID the table has already taken.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (EditClip::checkSourceForEdit (c.source, c.target), c.error);
    }
}

TEST_F (EditClipSources, ALoopOfEditsUsingEachOtherIsWalkedOnce)
{
    auto x = makeEdit ("X", {});
    auto y = makeEdit ("Y", { x->getID() });
    ASSERT_TRUE (x != nullptr && y != nullptr);

    // A hand-made loop: X uses Y, which uses X.
    setContent (*x, "<EDIT><TRACK mediaId=\"1/1\"><CLIP type=\"edit\" source=\"" + y->getID().toString()
                      + "\" start=\"0\" length=\"1\"/></TRACK></EDIT>");

    // The list starts with the Edit asked about: Y, then X. X's own reference back to Y adds no
    // third entry.
    auto nested = EditClip::getNestedEditObjects (y->getID());
    ASSERT_EQ (nested.size(), 2);
    EXPECT_EQ (nested[0], y->getID());
    EXPECT_EQ (nested[1], x->getID());
    EXPECT_NE (EditClip::checkSourceForEdit (y->getID(), x->getID()), "");
}

TEST_F (EditClipSources, LoadingAnEditClipOfItselfMakesNoClipAndWarns)
{
    auto self = makeEdit ("Self", {});
    ASSERT_NE (self, nullptr);
    setContent (*self, "<EDIT><TRACK mediaId=\"1/1\"><CLIP type=\"edit\" mediaId=\"1/2\" source=\"" + self->getID().toString()
                         + "\" start=\"0\" length=\"1\"/></TRACK></EDIT>");

    // The Edit is loaded under the item's own ID, which is what makes the clip's source equal to
    // the Edit holding it.
    Edit edit (Edit::noPlayback, nullptr, 1, self->getID(), self->getSourceFile());
    auto tracks = collectAudioTracks (edit);
    ASSERT_EQ (tracks.size(), 1);
    EXPECT_TRUE (tracks[0]->getClips().isEmpty());
    EXPECT_EQ (tracks[0]->state.getNumChildren() > 0, true) << "the node stays in the file";

    // The warning need not be there when the constructor returns, so messages are pumped until it
    // shows; back() below needs a list that is not empty.
    ASSERT_TRUE (pumpUntil ([this] { return ! services.getShownItems().empty(); }));
    auto shown = services.getShownItems().back();
    EXPECT_EQ (shown.kind, "warning");
    EXPECT_EQ (shown.title, "Can't Import Edit");
    EXPECT_EQ (shown.text, "You can't add an Edit which contains this Edit as a clip to itself");
}

} // namespace fervaline_test
