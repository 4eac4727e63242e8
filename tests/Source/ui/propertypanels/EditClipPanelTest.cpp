/*
 * Drives the property panel of an edit clip, a clip whose source is another Edit, over a host Edit
 * that is written to disk and loaded from there. The fixture lists Edit files in a project,
 * rewrites the host's XML with the clips a test wants, and reaches the panel through the class
 * lookup the registrations feed. Menus are checked as text, while choices are applied by calling
 * the panel class with an item ID, so no menu has to be opened. References to clips last until
 * openHost is called again, since it replaces the Edit that owns them.
 */
#include "fervaline_engine/model/clips/fervaline_WaveClipTestSupport.h"

#include "ui/propertypanels/EditClipSelectableClass.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/clips/fervaline_EditClip.h>
#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/model/edit/fervaline_XmlEdit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** A host Edit listed in a project beside other Edits, its first track holding edit clips. */
class EditClipPanelTest  : public WaveClipEditTest
{
protected:
    // The base class comes first because the project used below is its work. The host file gets
    // its text before the item is made from it, and a failed assertion here keeps the test body
    // from running.
    void SetUp() override
    {
        WaveClipEditTest::SetUp();
        registerPropertyPanelClasses (registrations);
        hostFile = project->getDirectory().getChildFile ("host.fervalineedit");
        hostFile.replaceWithText ("<EDIT/>");
        host = project->createNewItem (hostFile, "edit", "host", {}, 1, false);
        ASSERT_NE (host, nullptr);
    }

    // The order matters: the Edit and its project item are let go, then running renders get up to
    // 30 seconds to finish, and only then are the render and job managers taken down. Deleting the
    // render manager earlier would pull it away from jobs still counted as running.
    void TearDown() override
    {
        edit = nullptr;
        host = nullptr;
        EXPECT_TRUE (pumpUntil ([] { return RenderManager::getInstance()->countRunningJobs() == 0; }, 30000));
        RenderManager::cleanUpAndDelete();
        BackgroundJobManager::resetForTests();
        WaveClipEditTest::TearDown();
    }

    // Writes the body as an Edit file and lists it in the project. The name is also the file's
    // name, so two items of one name in a test would share and overwrite one file.
    ProjectItem::Ptr makeEditItem (const juce::String& name, const juce::String& body, double length)
    {
        auto f = project->getDirectory().getChildFile (name + ".fervalineedit");
        f.replaceWithText ("<EDIT>" + body + "</EDIT>");
        auto item = project->createNewItem (f, "edit", name, {}, 1, false);
        // The length is stated by the caller, not measured from the XML. "Whole edit" later relies
        // on it: a length of 6 gives the loop 0..6.
        item->setLength (length);
        return item;
    }

    // XML for a two-second edit clip at the start of the track. An empty source ID makes a clip
    // without a source, and the extra attributes go last in the tag.
    static juce::String editClipOf (const ProjectItemID& source, const juce::String& attributes = {})
    {
        // The counter is static, so clips made by different tests of one run also get different
        // names and media IDs.
        static int count = 0;
        const auto n = ++count;
        return "<CLIP type=\"edit\" name=\"e" + juce::String (n) + "\" start=\"0\" length=\"2\" mediaId=\"1234/" + juce::String (n)
                 + "\" source=\"" + source.toString() + "\" " + attributes + "/>";
    }

    /** Opens the host with these clips on its one track; the first clip. */
    EditClip& openHost (const juce::String& clips)
    {
        // The old Edit is destroyed before its file is rewritten, which also ends the clip
        // references handed out earlier.
        edit = nullptr;
        hostFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\">" + clips + "</TRACK></EDIT>");
        // The Edit carries the host item's own ID. That ID is what lets a clip's source be
        // recognised as leading back to this Edit.
        edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, host->getID(), hostFile);
        EXPECT_TRUE (deliverPendingMessages());
        // clipAt reads this pointer, so it has to be set again for each newly opened Edit before
        // the return below.
        track = collectAudioTracks (*edit)[0];
        return clipAt (0);
    }

    // Throws instead of returning null, so a wrong index or an unexpected clip type ends the test
    // with a message and not with a null reference.
    EditClip& clipAt (int index) const
    {
        auto* c = track != nullptr ? dynamic_cast<EditClip*> (track->getClips()[index]) : nullptr;

        if (c == nullptr)
            throw std::runtime_error ("no edit clip " + std::to_string (index));

        return *c;
    }

    // The cast to a reference throws when the class found has no property panel. The object must
    // belong to a registered class, because the lookup's result is dereferenced unchecked.
    SelectableClassWithPropertyPanel& panelClass (Selectable* s) const
    {
        return dynamic_cast<SelectableClassWithPropertyPanel&> (*SelectableClass::findClassFor (s));
    }

    /** Each item of a menu as "id:text", "*" when ticked; a submenu's items follow its name. */
    static juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        // The iterator's second argument makes it descend into submenus. The entry that opens a
        // submenu has ID 0, which is why "0:Markers List" stands before "4096:Verse".
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (auto& item = it.getItem(); ! item.isSeparator)
                items.add (juce::String (item.itemID) + ":" + item.text + (item.isTicked ? "*" : ""));

        return items;
    }

    // Gives access to the record of bubbles and menus that the headless services keep instead of
    // showing them.
    HeadlessApplicationServices& headless() const
    {
        return dynamic_cast<HeadlessApplicationServices&> (ApplicationServices::get());
    }

    // Filled in SetUp; findClassFor can find the panel classes because of it.
    SelectableClass::Registrations registrations;
    juce::File hostFile;
    ProjectItem::Ptr host;
};

//==============================================================================
TEST_F (EditClipPanelTest, TheSourceMenuOffersTheOtherEditsAndRefusesOnesThatPlayTheHost)
{
    // The three form a chain: plain is harmless, playsHost contains the host, and deeper contains
    // playsHost. Each needs the ID of the one before it that it plays, hence the order.
    auto plain = makeEditItem ("plain", "<TRACK mediaId=\"2/1\"/>", 4.0);
    auto playsHost = makeEditItem ("playsHost", "<TRACK mediaId=\"2/2\">" + editClipOf (host->getID()) + "</TRACK>", 4.0);
    auto deeper = makeEditItem ("deeper", "<TRACK mediaId=\"2/3\">" + editClipOf (playsHost->getID()) + "</TRACK>", 4.0);
    auto& clip = openHost (editClipOf (plain->getID()));
    // Position of an item in the project. The menu's IDs are this plus one, which keeps 0 free for
    // a dismissed menu.
    auto index = [this] (const ProjectItem::Ptr& item)
    {
        for (int i = 0; i < project->getNumItems(); ++i)
            if (project->getProjectItemAt (i)->getID() == item->getID())
                return i;

        return -1;
    };

    // The host itself is not offered; the source is ticked.
    const auto items = describe (EditClipSelectableClass::createSourceEditMenu (clip, *project));
    EXPECT_EQ (items.joinIntoString ("|"),
               juce::String (index (plain) + 1) + ":plain*|" + juce::String (index (playsHost) + 1) + ":playsHost|"
                 + juce::String (index (deeper) + 1) + ":deeper|10001:None|10002:Show Edit|10003:Create new Edit");

    struct Case
    {
        const char* what;
        int choice;
        juce::String source;    // afterwards
        bool refused;
        juce::String row;       // the "Source Edit" row afterwards
    };

    // The cases run on one clip and build on each other: a refused or dismissed choice is seen to
    // leave "plain" in place, "none" then clears it, and the last case sets it again for the part
    // that follows.
    const Case cases[] =
    {
        { "plays the host",               index (playsHost) + 1, plain->getID().toString(), true,  "plain" },
        { "plays one that plays the host", index (deeper) + 1,   plain->getID().toString(), true,  "plain" },
        { "dismissed",                    0,                     plain->getID().toString(), false, "plain" },
        { "none",                         10001,                 ProjectItemID().toString(), false, "<None>" },
        { "an Edit that is fine",         index (plain) + 1,     plain->getID().toString(), false, "plain" },
    };

    SelectableList one { &clip };
    auto sourceRow = [&] { return panelClass (&clip).getProperty ({ one, "Source Edit", { edit.get(), &edit->getViewState() } }).toString(); };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Without this a bubble from the refused case before would still be the last item shown
        // and would count against the next choice.
        headless().clearShownItems();
        EditClipSelectableClass::applySourceEditChoice (c.choice, clip, *project);
        EXPECT_EQ (clip.getSourceID().toString(), c.source);
        EXPECT_EQ (sourceRow(), c.row);
        // The row and the clip differ for a missing source: the row reads "<None>" while the
        // clip's source name is empty.
        EXPECT_EQ (clip.getSourceName(), c.row.startsWith ("<") ? juce::String() : c.row);

        // Compared in both directions: a refusal must end with the bubble, and an accepted or
        // dismissed choice must not.
        const auto shown = headless().getShownItems();
        EXPECT_EQ (! shown.empty() && shown.back().kind == "bubble"
                     && shown.back().text == "You can't add an Edit which contains this Edit as a clip to itself", c.refused);
    }

    // A new Edit: made in the project and used.
    const auto before = project->getNumItems();
    EditClipSelectableClass::applySourceEditChoice (EditClipSelectableClass::createSourceItem, clip, *project);
    // The assertion stops here if no item was added, as the checks below are about the new item.
    ASSERT_EQ (project->getNumItems(), before + 1);
    auto made = clip.getSourceItem();
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getType(), "edit");
    // The clip had "plain" as its source until now, so a different ID shows that it was moved to
    // the new Edit.
    EXPECT_NE (made->getID(), plain->getID());
    EXPECT_EQ (sourceRow(), made->getName());
}

TEST_F (EditClipPanelTest, LoopPointsComeFromTheSourcesMarksAndMarkers)
{
    auto marked = makeEditItem ("marked", "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/></TEMPOSEQUENCE>"
                                          "<VIEWSTATE markIn=\"1\" markOut=\"3\"/>"
                                          "<MARKERTRACK trackType=\"0\" mediaId=\"2/9\">"
                                          "<CLIP type=\"marker\" name=\"Verse\" start=\"2\" length=\"1.5\" colour=\"ff00ff00\" markerId=\"1\" mediaId=\"2/8\"/>"
                                          "</MARKERTRACK>", 6.0);
    auto bare = makeEditItem ("bare", "<TRACK mediaId=\"2/7\"/>", 5.0);
    // Three clips for three menus: a source with marks and a marker, one with neither, and no
    // source at all.
    auto& clip = openHost (editClipOf (marked->getID(), "offset=\"0.5\"") + editClipOf (bare->getID()) + editClipOf ({}));
    auto& bareClip = clipAt (1);
    auto& unset = clipAt (2);

    // The source Edit and its XML are not there at once after opening, so messages are pumped
    // until both exist.
    ASSERT_TRUE (pumpUntil ([&] { return clip.getSourceEdit() != nullptr && clip.getSourceEdit()->getXml() != nullptr; }));
    // Passes null to the menu unless the source's XML is loaded, which is how the clip without a
    // source gets its "Invalid source Edit set" item.
    auto menu = [] (EditClip& c) { return describe (EditClipSelectableClass::createLoopPointsMenu (c.getSourceEdit() != nullptr && c.getSourceEdit()->getXml() != nullptr ? c.getSourceEdit().get() : nullptr)).joinIntoString ("|"); };

    EXPECT_EQ (menu (clip), "1:Whole edit|2:In/out marker points|0:Markers List|4096:Verse");
    EXPECT_EQ (menu (bareClip), "1:Whole edit");      // no marked region, no markers
    EXPECT_EQ (menu (unset), "1:Invalid source Edit set");

    // The loop as "start..end", the end being start plus length: a start of 2 and a length of 1.5
    // read "2..3.5".
    auto loop = [] (EditClip& c) { return juce::String (c.getLoopStart()) + ".." + juce::String (c.getLoopStart() + c.getLoopLength()); };

    const auto lengthBefore = clip.getLength();
    EditClipSelectableClass::applyLoopPointsChoice (2, clip);
    EXPECT_EQ (loop (clip), juce::String ("1..3"));
    EXPECT_EQ (clip.getLength(), lengthBefore);     // trimming is off

    // A marker with colour copying and trimming on: the marker's colour and length.
    clip.setCopyColour (true);
    clip.setTrimToMarker (true);
    EditClipSelectableClass::applyLoopPointsChoice (4096, clip);
    EXPECT_EQ (loop (clip), juce::String ("2..3.5"));
    EXPECT_EQ (clip.getLength(), 1.5);
    EXPECT_EQ (clip.getColour(), juce::Colour (0xff00ff00));

    // Back to the whole source, 0 to its length of 6, with the offset at zero.
    EditClipSelectableClass::applyLoopPointsChoice (1, clip);
    EXPECT_EQ (loop (clip), juce::String ("0..6"));
    EXPECT_EQ (clip.getOffset(), 0.0);

    // Played reversed, the marker's range is mirrored in the 6-second source and the offset
    // with it: the clip's 2 seconds from 0.2 into the 1.5-second loop end 0.8 before a turn.
    struct Case { bool reversed; const char* loopAfter; double offsetAfter; };

    // In reverse the range 2..3.5 becomes 6 - 3.5 = 2.5 to 6 - 2 = 4. The clip ends 0.2 + 2 = 2.2
    // seconds into the loop, which is 0.7 into its second pass, and 1.5 - 0.7 = 0.8 is the new
    // offset.
    for (auto c : { Case { false, "2..3.5", 0.2 }, Case { true, "2.5..4", 0.8 } })
    {
        SCOPED_TRACE (c.reversed);
        // Trimming was left on above and would cut the clip to 1.5 seconds, spoiling the 2 seconds
        // the offsets are worked out from.
        clip.setTrimToMarker (false);
        clip.setLength (2.0, false);
        clip.setIsReversed (c.reversed);
        EditClipSelectableClass::applyLoopPointsChoice (1, clip);
        // Set after the whole-Edit choice, because that choice puts the offset back to zero.
        clip.setOffset (0.2);
        EditClipSelectableClass::applyLoopPointsChoice (4096, clip);
        EXPECT_EQ (loop (clip), juce::String (c.loopAfter));
        EXPECT_NEAR (clip.getOffset(), c.offsetAfter, 1.0e-9);
    }
}

TEST_F (EditClipPanelTest, TheEditTabIsBuiltForOneEditClipOnly)
{
    auto plain = makeEditItem ("plain", "<TRACK mediaId=\"2/1\"/>", 4.0);
    auto& clip = openHost (editClipOf (plain->getID()) + editClipOf (plain->getID(), "start=\"3\""));
    auto* other = &clipAt (1);

    auto tabs = [this] (const SelectableList& selection)
    {
        auto set = panelClass (selection.getFirst()).createPropertySet (selection);
        juce::StringArray names;

        // Starts at 1, so the first tab is left out of the list.
        for (int i = 1; i < set.getNumTabs(); ++i)
            names.add (set.getSectionName (i));

        return names.joinIntoString (",");
    };

    EXPECT_TRUE (tabs ({ &clip }).endsWith ("Edit Properties"));
    EXPECT_FALSE (tabs ({ &clip, other }).contains ("Edit Properties"));

    // The toggles of the tab, through the panel.
    SelectableList one { &clip };
    auto& panel = panelClass (&clip);
    panel.setProperty ({ one, "Enable Render", false, { edit.get(), &edit->getViewState() } });
    EXPECT_FALSE (clip.isRenderEnabled());
    EXPECT_FALSE ((bool) panel.getProperty ({ one, "Enable Render", { edit.get(), &edit->getViewState() } }));
    EXPECT_EQ (panel.getProperty ({ one, "Source Edit", { edit.get(), &edit->getViewState() } }).toString(), "plain");

    // The clip's render options are rows of the tab too; a change of one is a new render (hash).
    auto set = panel.createPropertySet (one);
    auto* dither = set.findComponent ("Dithering Enabled");
    ASSERT_NE (dither, nullptr);
    // The render options sit from column 8 on, in the last tab, beside the clip's own rows.
    EXPECT_GE (dither->gridX, 8);
    EXPECT_EQ (dither->section, set.getNumTabs() - 1);

    const auto hashBefore = clip.getHash();
    // The present value is read and then flipped, so the write is a real change whatever the
    // default is.
    const bool ditherBefore = (bool) panel.getProperty ({ one, "Dithering Enabled", { edit.get(), &edit->getViewState() } });
    panel.setProperty ({ one, "Dithering Enabled", ! ditherBefore, { edit.get(), &edit->getViewState() } });
    EXPECT_EQ ((bool) panel.getProperty ({ one, "Dithering Enabled", { edit.get(), &edit->getViewState() } }), ! ditherBefore);
    // A changed hash is what marks the clip's rendered audio as a different render.
    EXPECT_NE (clip.getHash(), hashBefore);

    // Control: "Reverse" stays the clip's own row, not a render option.
    panel.setProperty ({ one, "Reverse", true, { edit.get(), &edit->getViewState() } });
    EXPECT_TRUE (clip.getIsReversed());
}

} // namespace fervaline_test
