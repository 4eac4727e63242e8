/*
 * Tests the property panel of an LFO in an Edit: which rows appear, how typed values reach the
 * LFO, how driven parameters are listed and released, and how the wave preview is drawn. Rows are
 * read from a pane that follows the fixture's selection manager, once pending messages have been
 * delivered. Values take a shorter path: they are written and read through the panel class with an
 * explicit selection, which needs no visible pane. Effects that arrive through the message loop
 * are awaited before they are checked. Tests that undo first close the running transaction, so
 * that undo reverts the step under test.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/LFOSelectableClass.h"
#include "ui/propertypanels/LFOWaveForm.h"
#include "ui/propertypanels/ParameterListComponent.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFOList.h>
#include <fervaline_engine/model/tempo/fervaline_TempoPosition.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** One audio track with an LFO (more on request) and its volume and pan, the panel classes as
    the program registers them, and a pane over a selection manager of the Edit. */
class LFOPanelTest  : public WindowTest
{
protected:
    // The panel classes are registered before anything is selected or looked up, since the class
    // for an LFO is found through the registrations. The ASSERTs end SetUp before a null track or
    // filter would be dereferenced.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);

        auto& e = openEditFromXml ("<EDIT><TRACK name=\"A\" mediaId=\"1234/A\"><FILTER type=\"volume\"/></TRACK></EDIT>");
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&e.getViewState(), &e);
        services.setActiveEdit (&e);

        for (auto* t : collectAllTracks (e))
            if (t->getName() == "A")
                trackA = t;

        ASSERT_NE (trackA, nullptr);
        ASSERT_NE (trackA->getVolumeAndPanFilter(), nullptr);
        volume = trackA->getVolumeAndPanFilter()->getVolumeParameter();
        pan = trackA->getVolumeAndPanFilter()->getPanParameter();
        lfo = trackA->addNewLFO (0, nullptr);
        ASSERT_NE (lfo, nullptr);
        // Ends the transaction that added the LFO, so that an undo in a test doesn't take the LFO
        // itself away.
        closeUndoStep();
    }

    // Goes from user to used: the pane refers to the manager, and the manager to the Edit's view
    // state, so the pane goes first and the base class comes last. The null check covers a SetUp
    // that ended before the manager was made.
    void TearDown() override
    {
        holder = nullptr;

        if (manager != nullptr)
            manager->deselectAll();

        manager = nullptr;
        WindowTest::TearDown();
    }

    // Finds the class from the LFO through the registrations, so it needs a SetUp that ran to its
    // end.
    LFOSelectableClass& panel() const
    {
        auto* c = dynamic_cast<LFOSelectableClass*> (SelectableClass::findClassFor (lfo));
        EXPECT_NE (c, nullptr);
        return *c;
    }

    // Selects the objects in the order given and waits until the pane has a panel for them. The
    // pane is made on first use and then kept, so a second call in a test changes the panel of the
    // same pane. A failed ASSERT leaves this method but not the test that called it.
    void show (std::initializer_list<Selectable*> objects)
    {
        if (holder == nullptr)
        {
            holder = std::make_unique<DetailComponentHolder> (*manager);
            holder->setBounds (0, 0, 1200, 300);
        }

        // addToSelection keeps what is selected already, so the old selection must go first.
        manager->deselectAll();

        for (auto* o : objects)
            manager->addToSelection (o);

        // The pane learns of the new selection through the message queue, so the panel is asked
        // for after the queue has run.
        EXPECT_TRUE (deliverPendingMessages());
        ASSERT_NE (holder->getPanel(), nullptr);
    }

    // Null means that the panel has no such row, which the tests use to check absence. It needs an
    // earlier show(), and tests ask again after a change, as the row may have been swapped.
    PropertyComp* row (const juce::String& name) const
    {
        return holder->getPanel()->getPropertySet().findComponent (name);
    }

    // Returns the first row that casts to Type, or null. The raw pointer doesn't keep the row
    // alive, so it is good only while the panel keeps its rows.
    template <typename Type>
    Type* findRowOfType() const
    {
        auto& set = holder->getPanel()->getPropertySet();

        for (int i = 0; i < set.getNumComponents(); ++i)
            if (auto* r = dynamic_cast<Type*> (set.getComponent (i).get()))
                return r;

        return nullptr;
    }

    // Writes a property as a row would, with the Edit and its view state as context. The selection
    // passed in needn't match the manager's, and the class is looked up from the fixture's LFO
    // whatever the selection holds.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        panel().setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    // For a numeric property the text is the bare number followed by the display text in quotes,
    // such as 5"5.0 Hz".
    juce::String get (const SelectableList& selection, const PropertyId& id)
    {
        return panel().getProperty ({ selection, id, { edit.get(), &edit->getViewState() } }).toString();
    }

    // Starts the timer that ends a transaction and pumps messages until the current one holds no
    // actions. Later changes then form a step of their own.
    void closeUndoStep()
    {
        edit->startUndoTransactionTimer();
        EXPECT_TRUE (pumpUntil ([this] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    }

    // Declared before the manager and the pane, so it is destroyed after them.
    SelectableClass::Registrations registrations;
    std::unique_ptr<SelectionManager> manager;
    std::unique_ptr<DetailComponentHolder> holder;
    // These pointers are not owned here: they lead into the open Edit and are good only as long as
    // it is.
    Track* trackA = nullptr;
    AutomatableParameter* volume = nullptr;
    AutomatableParameter* pan = nullptr;
    LFO* lfo = nullptr;
};

//==============================================================================
TEST_F (LFOPanelTest, TheRateRowIsBeatsWhenSyncedAndFrequencyWhenFreeRunning)
{
    show ({ lfo });
    EXPECT_EQ (get ({ lfo }, PropertyId ("Sync")), "Beat");
    ASSERT_NE (row ("Beat"), nullptr);
    // Both rate rows use grid row 2, so one takes the place of the other when the sync changes.
    EXPECT_EQ (row ("Beat")->gridY, 2);
    EXPECT_EQ (get ({ lfo }, PropertyId ("Beat")), "Quarter");
    EXPECT_EQ (row ("Frequency"), nullptr);

    // Choosing "Time" swaps the row in the panel that shows it.
    set ({ lfo }, PropertyId ("Sync"), "Time");
    EXPECT_TRUE (deliverPendingMessages());
    ASSERT_NE (row ("Frequency"), nullptr);
    EXPECT_EQ (row ("Frequency")->gridY, 2);
    EXPECT_EQ (row ("Beat"), nullptr);

    // A name no list holds stores nothing.
    set ({ lfo }, PropertyId ("Wave"), "Wobble");
    // The wave is stored as an index in a float parameter: still 0, its default, after the unknown
    // name, then 4 for Square.
    EXPECT_EQ (lfo->wave.get(), 0.0f);
    set ({ lfo }, PropertyId ("Wave"), "Square");
    EXPECT_EQ (lfo->wave.get(), 4.0f);
}

TEST_F (LFOPanelTest, NumbersReadBackWithTheirUnitsAndAreKeptInRange)
{
    struct Case
    {
        const char* id;
        const char* typed;
        const char* expected;
    };

    // The cases run in order on one LFO, each starting from the values left by those before it.
    // "abc" therefore reads back the 12.5 typed three lines earlier.
    const Case cases[] = {
        { "Phase",     "45",    "45\"45.0\xc2\xb0\"" },
        { "Frequency", "5",     "5\"5.0 Hz\"" },
        { "Frequency", "2",     "2\"2.0 Hz\"" },
        { "Intensity", "12.5",  "12.5\"12.50\"" },
        { "Offset",    "-0.25", "-0.25\"-0.25\"" },
        { "Offset",    "7",     "1\"1.00\"" },         // clamped by the parameter's range
        { "Intensity", "abc",   "12.5\"12.50\"" },     // no number: unchanged
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.typed);
        set ({ lfo }, PropertyId (c.id), c.typed);
        // The expected text holds the degree sign as the two UTF-8 bytes c2 b0, so it must be read
        // as UTF-8 and not as plain characters.
        EXPECT_EQ (get ({ lfo }, PropertyId (c.id)), juce::CharPointer_UTF8 (c.expected));
    }

    closeUndoStep();
    // 2 is the last frequency typed in the table and 5 the one before it, which a single undo must
    // bring back.
    EXPECT_EQ (lfo->frequency.get(), 2.0f);
    edit->getUndoManager().undo();
    EXPECT_EQ (lfo->frequency.get(), 5.0f);
}

TEST_F (LFOPanelTest, TwoLFOsShowNoListOrLearnAndAChangeReachesBoth)
{
    auto* second = trackA->addNewLFO (1, nullptr);
    ASSERT_NE (second, nullptr);

    show ({ lfo, second });
    EXPECT_EQ (findRowOfType<ParameterListComponent>(), nullptr);
    EXPECT_EQ (row ("Learn"), nullptr);
    EXPECT_NE (row ("Intensity"), nullptr);

    set ({ lfo, second }, PropertyId ("Intensity"), "80");
    EXPECT_EQ (lfo->intensity.get(), 80.0f);
    EXPECT_EQ (second->intensity.get(), 80.0f);

    // Control: one LFO has both.
    show ({ lfo });
    EXPECT_NE (findRowOfType<ParameterListComponent>(), nullptr);
    EXPECT_NE (row ("Learn"), nullptr);
}

TEST_F (LFOPanelTest, TheListShowsTheDrivenParametersAndItsButtonDisconnectsOne)
{
    // Linked before the pane is shown, so the list has both parameters when it is built.
    volume->setLFOSource (lfo);
    pan->setLFOSource (lfo);
    show ({ lfo });

    auto* list = findRowOfType<ParameterListComponent>();
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->getParameters().size(), 2);
    EXPECT_EQ (list->getParameters()[0].get(), volume);

    // The row's button, through the list box as the user clicks it.
    list->getListBox().updateContent();
    // Row 1 is pan, as volume is listed first. A list box keeps components just for the rows on
    // screen, so null would mean that the row isn't laid out.
    auto* rowComponent = dynamic_cast<ParameterListComponent::RowComponent*> (list->getListBox().getComponentForRowNumber (1));
    ASSERT_NE (rowComponent, nullptr);
    auto& button = rowComponent->getDisconnectButton();
    MouseDriver (button, &services).click (button.getLocalBounds().getCentre().toFloat());

    EXPECT_EQ (pan->getLFO(), nullptr);
    EXPECT_EQ (volume->getLFO(), lfo);
    // The link is gone at once, but the list catches up through the message loop, so its size is
    // awaited.
    EXPECT_TRUE (pumpUntil ([&] { return list->getParameters().size() == 1; }));
    EXPECT_EQ (list->getParameters()[0].get(), volume);

    // The disconnected parameter follows its own value again, not the LFO.
    EXPECT_FALSE (pan->getLFOSource().isValid());
}

TEST_F (LFOPanelTest, DeletingAnLFOFreesWhatItDroveRemovesTheEmptyNodeAndUndoes)
{
    volume->setLFOSource (lfo);
    pan->setLFOSource (lfo);
    show ({ lfo });
    auto* list = findRowOfType<ParameterListComponent>();
    ASSERT_NE (list, nullptr);
    // Deleting the LFO may take the list off the screen, and then a raw pointer would dangle; the
    // SafePointer turns null instead.
    juce::Component::SafePointer<ParameterListComponent> safeList (list);
    // Puts the linking in a step before the deletion. Otherwise the undo below could remove the
    // links along with restoring the LFO.
    closeUndoStep();

    set ({ lfo }, PropertyId ("Delete"), true);
    EXPECT_EQ (volume->getLFO(), nullptr);
    EXPECT_EQ (pan->getLFO(), nullptr);
    // The LFO was the track's sole one, so the node that held it must go too.
    EXPECT_FALSE (trackA->state.getChildWithName (IDs::LFOS).isValid());

    // A list still on screen empties rather than keep rows of a gone LFO.
    EXPECT_TRUE (pumpUntil ([&] { return safeList == nullptr || safeList->getParameters().isEmpty(); }));

    closeUndoStep();
    edit->getUndoManager().undo();
    EXPECT_TRUE (trackA->state.getChildWithName (IDs::LFOS).isValid());
    // The links return through the message loop. They are compared with null and not with the
    // fixture's LFO pointer, which isn't used again after the deletion.
    EXPECT_TRUE (pumpUntil ([&] { return volume->getLFO() != nullptr && pan->getLFO() != nullptr; }));
}

TEST_F (LFOPanelTest, CopyingNamesEachLFOAfterItsWave)
{
    // Wave 4 is Square, while the second LFO keeps the default 0, Sine, so the two names tell the
    // entries apart.
    lfo->wave = 4.0f;
    auto* second = trackA->addNewLFO (1, nullptr);

    SelectableClass::AddClipboardEntryParams params;
    params.items = { lfo, second };
    panel().addClipboardEntriesFor (params);

    ASSERT_EQ (params.list.size(), 2);
    EXPECT_EQ (params.list[0]->getStringAttribute ("name"), "LFO: Sine");     // last selected first
    EXPECT_EQ (params.list[1]->getStringAttribute ("name"), "LFO: Square");
    EXPECT_TRUE (params.list[1]->hasTagName ("LFO"));
}

TEST_F (LFOPanelTest, SelectPluginsPutsTheDrivenPluginsInTheLFOsPlace)
{
    volume->setLFOSource (lfo);
    // The action replaces the manager's own selection, so the LFO must be selected there as well
    // as passed to set().
    manager->selectOnly (lfo);

    set ({ lfo }, PropertyId ("Select Plugins"), true);
    EXPECT_FALSE (manager->isSelected (lfo));
    EXPECT_TRUE (manager->isSelected (trackA->getVolumeAndPanFilter()));
}

//==============================================================================
TEST_F (LFOPanelTest, ThePreviewDrawsOnePeakPerPeriodOverOneAndAHalfSeconds)
{
    struct Case
    {
        float frequency;
        int peaks;
    };

    // 2 Hz: three periods in the span; control 1 Hz: two peaks (at 0.25 and 1.25 s).
    const Case cases[] = { { 2.0f, 3 }, { 1.0f, 2 }, { 4.0f, 6 } };

    // At 4 Hz the peaks fall at 0.0625 s and every 0.25 s after it; the sixth, at 1.3125 s, is
    // still within the 1.5 s drawn.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        LFO::LFOParameters p;
        // With the sync off, the frequency and not a beat length sets the period. A sine at full
        // intensity reaches the top of the area, where the peaks are counted.
        p.sync = 0;
        p.wave = 0;
        p.frequency = c.frequency;
        p.intensity = 100.0f;

        TempoPosition position (edit->getTempoSequence());
        // The image starts fully transparent, so alpha alone shows where the stroke went.
        juce::Image image (juce::Image::ARGB, 300, 60, true);

        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.strokePath (LFOWaveForm::createWavePath (p, position, { 2.0f, 2.0f, 296.0f, 56.0f }), juce::PathStrokeType (2.0f));
        }

        // A peak is a run of neighbouring columns with stroke in the top six pixel rows. The
        // wave's area begins at y = 2, so crests reach these rows while the rest of the curve
        // passes below.
        int runs = 0;
        bool inRun = false;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            bool high = false;

            for (int y = 0; y < 6; ++y)
                high = high || image.getPixelAt (x, y).getAlpha() > 128;

            if (high && ! inRun)
                ++runs;

            // Remembering the last column makes a crest several pixels wide count once.
            inRun = high;
        }

        EXPECT_EQ (runs, c.peaks);
    }
}

TEST_F (LFOPanelTest, ThePreviewInThePanePaintsTheLFOsWave)
{
    lfo->sync = 0.0f;
    lfo->frequency = 2.0f;
    show ({ lfo });

    auto* preview = findRowOfType<LFOWaveForm>();
    ASSERT_NE (preview, nullptr);
    ASSERT_GT (preview->getWidth(), 10);
    auto image = paintToImage (*preview);

    // Some pixels are the stroke's colour, not all background.
    int strokePixels = 0;

    // The corner pixel stands for the background, and pixels that differ from it count as stroke.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != image.getPixelAt (0, 0))
                ++strokePixels;

    // A wave drawn across the whole width changes more pixels than there are columns.
    EXPECT_GT (strokePixels, image.getWidth());
}

} // namespace fervaline_test
