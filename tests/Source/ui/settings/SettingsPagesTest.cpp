/*
 * Tests the settings screen: its page list, help text and page switching, the generic grid page
 * built from property rows, and the audio device page with its channel list, options and reset
 * dialog. The fixture starts from a cleared, shared DeviceManager and fills it with named devices
 * where a test asks for them. Options are read and written straight through the selectable class,
 * while list rows are driven with simulated mouse events and judged by the device state, their
 * texts or their painted pixels. The manager, the stored settings, the colours and the
 * ApplicationState flags outlive a single test, so the order of set-up, change and put-back
 * matters.
 */
#include "../PixelProbe.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"

#include "misc/ApplicationState.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/PendingPageNote.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/InfoPropertComp.h"
#include "ui/propertypanels/UIPropertyPanel.h"
#include "ui/settings/DevicesListBox.h"
#include "ui/settings/DevicesSettingsPanel.h"
#include "ui/settings/DevicesSettingsPanelSelectableClass.h"
#include "ui/settings/PropertySetSettingsPanel.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** A grid page with two rows of its own and a record of what reached it. */
    struct GridPage  : public PropertySetSettingsPanel
    {
        // The rows are built in this body and not by the base constructor, because a virtual call
        // made while the base is under construction would not reach the createPropertySet below.
        // The colour member is initialised before the body runs, so the rows have a value to read.
        explicit GridPage (bool scrolling)  : PropertySetSettingsPanel ("Grid Page", scrolling)
        {
            rebuildPropertyPanel();
        }

        juce::String getHelpText() override     { return getHelpHeading (getName()); }

        // Forty rows under two names: i = 0 gives "Colour", i = 1 to 39 all give "Name". The
        // number is tied to the layout test, which expects 40 components and a panel 40 * 23 = 920
        // high, taller than the 388 pixels of its viewport.
        void createPropertySet (PropertyCompSet& set) override
        {
            for (int i = 0; i < 40; ++i)
                set.addStringProperty (juce::String (i == 0 ? "Colour" : "Name"), {}, 0, i, 24, 1, false, false, 4.0f);
        }

        // A name other than "Colour" is dropped without a trace, so a write to one of the "Name"
        // rows changes nothing here.
        void setProperty (const juce::String& name, const juce::var& value) override
        {
            if (name == "Colour")
                colour = value.toString();
        }

        // Answers void for the "Name" rows; the layout test relies on that to tell an unanswered
        // row from one with a value.
        juce::var getProperty (const juce::String& name) override
        {
            return name == "Colour" ? juce::var (colour) : juce::var();
        }

        // The start value that a row must read back before the test writes "blue" through it.
        juce::String colour = "red";
    };

    /** A page that hears "deselectAllRows", with the list two components below it. */
    struct ListeningPage  : public SettingsPanelComponent,
                            public juce::ActionListener
    {
        // Puts the list below inner and not directly on the page, so a message sent from the list
        // has to climb past a plain component to get here.
        ListeningPage()  : SettingsPanelComponent ("Listening")
        {
            addAndMakeVisible (inner);
            inner.addAndMakeVisible (list);
        }

        juce::String getHelpText() override                         { return {}; }
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }

        juce::Component inner;
        // The last argument is true for a list of audio devices and false for one of MIDI devices,
        // which decides the kind of device a row's name is looked up among.
        DevicesListBox list { "Channels:", "tip", true };
        juce::StringArray messages;
    };

    /** The list's second parent is an action listener but not a page: the old rule's target. */
    struct ListenerAbovePage  : public juce::Component,
                                public juce::ActionListener
    {
        // Records messages that should not arrive: the test expects this list to stay empty while
        // the page between it and the device list gets the message.
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray messages;
    };
}

//==============================================================================
class SettingsPagesTest  : public WindowTest
{
protected:
    // The colours and the class registrations are in place before a test makes its first page,
    // since pages paint with the former and find their property rows through the latter. The
    // manager is one shared instance, so it is emptied here in case devices are left from before.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        SettingsPanel::registerSelectableClasses (registrations);
        devices = DeviceManager::getInstance();
        devices->clearAllDevices();
        // The same type name that addDevices gives its wave devices.
        devices->setCurrentAudioDeviceTypeName ("JACK");
    }

    // Devices go first, while what the base class set up still stands. The raw device pointers
    // below must not be used after this.
    void TearDown() override
    {
        devices->clearAllDevices();
        WindowTest::TearDown();
    }

    /** Three wave outputs (the last disabled), one wave input, a virtual MIDI input. Wave
        outputs are made in their state: switching one rebuilds the manager's list from the
        (absent) audio device. */
    void addDevices()
    {
        // The manager takes the device over and hands back a plain pointer, which the fixture
        // keeps without owning it. The numbers are the channel pair, so the three outputs take
        // 0/1, 2/3 and 4/5 with no overlap, and the last argument is the enabled state.
        speakers = devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Speakers", "JACK", 0, 1, true));
        phones = devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Phones", "JACK", 2, 3, true));
        monitors = devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Monitors", "JACK", 4, 5, false));
        mic = devices->addWaveInputDevice (std::make_unique<WaveInputDevice> ("mic", "Mic", InputDevice::waveDevice, 0, 1));
        // The input, unlike the outputs, is switched on after it has been added.
        mic->setEnabled (true);
        keys = devices->addMidiInputDevice (std::make_unique<VirtualMidiInputDevice> ("All Keys", InputDevice::virtualMidiDevice));
        // Index 0 is Speakers. That is why its row later reads "Default wave output" while Phones,
        // enabled but not the default, offers "(Set as default)".
        devices->setDefaultWaveOutputIndex (0);
    }

    // Reads an option as its row would, but without a page: the class needs a selection holding
    // the page's selectable, and a local one that lives for the length of the call is enough.
    juce::var getOption (const PropertyId& id)
    {
        DevicesSettingsPanel::DevicesSettingsPanelSelectable s;
        return optionsClass.getProperty ({ { &s }, id, {} });
    }

    // The writing counterpart of getOption. It passes through the class's own range checks, unlike
    // GlobalFunctions::setSettingValue, which tests use to plant a raw value.
    void setOption (const PropertyId& id, const juce::var& v)
    {
        DevicesSettingsPanel::DevicesSettingsPanelSelectable s;
        optionsClass.setProperty ({ { &s }, id, v, {} });
    }

    // Filled in SetUp and held for the whole test, so that SelectableClass::findClassFor can find
    // the class of a page while the test runs.
    SelectableClass::Registrations registrations;
    // Called directly by getOption and setOption, with no lookup through the registrations.
    DevicesSettingsPanelSelectableClass optionsClass;
    DeviceManager* devices = nullptr;
    WaveOutputDevice* speakers = nullptr;
    WaveOutputDevice* phones = nullptr;
    WaveOutputDevice* monitors = nullptr;
    WaveInputDevice* mic = nullptr;
    MidiInputDevice* keys = nullptr;
};

//==============================================================================
TEST_F (SettingsPagesTest, TheScreenListsThePagesAndShowsTheChosenOnesHelpText)
{
    SettingsPanel screen;
    screen.setBounds (0, 0, 1200, 800);

    // Stops here on null, because the lines below dereference the page. No showPage call has been
    // made: the screen opens on its first page by itself.
    ASSERT_NE (screen.getCurrentPage(), nullptr);
    EXPECT_EQ (screen.getCurrentPage()->getName(), "Audio Devices");
    EXPECT_NE (dynamic_cast<DevicesSettingsPanel*> (screen.getCurrentPage()), nullptr);
    EXPECT_TRUE (screen.getCurrentPage()->isVisible());

    // The heading ends in one line break and the page's text adds a second, which makes the blank
    // line in the label's text below.
    EXPECT_EQ (SettingsPanelComponent::getHelpHeading ("Audio Devices"), "Audio Devices:\r\n");
    EXPECT_EQ (screen.getHelpLabel().getText(),
               "Audio Devices:\r\n\r\n"
               "Select your audio hardware from the input and output lists and then the desired sample rate and buffer size.\r\n\r\n"
               "From the channels list, enable those you will be using and press the 'Test' button to make sure your hardware is configured properly.\r\n"
               "You should hear a sine tone from all of your hardware outputs.");

    // The content component is the page's details holder, the tab's properties holder.
    EXPECT_NE (screen.getPropertiesHolder(), nullptr);
    // The two getters return different pointer types, so one is cast to juce::Component* to
    // compare them as the same object.
    EXPECT_EQ (screen.getContentComponent(), static_cast<juce::Component*> (screen.getPropertiesHolder()));

    // Written in lower case on purpose: the match ignores case, and the name read back is the
    // page's own spelling.
    screen.showPage ("general behaviour");
    EXPECT_EQ (screen.getCurrentPage()->getName(), "General Behaviour");
    EXPECT_EQ (screen.getHelpLabel().getText(),
               "General Behaviour:\r\n\r\nThis section contains a range of options for user-interface behaviours and user settings.");
    // The page that was left is still found by name, so it was hidden and not deleted.
    EXPECT_FALSE (screen.findPage ("Audio Devices")->isVisible());

}

// A page whose content is still to come says in one line what it will hold; a page with
// content shows no such line.
TEST_F (SettingsPagesTest, EmptyPagesSayInOneLineWhatTheyWillHold)
{
    SettingsPanel screen;
    screen.setBounds (0, 0, 1200, 800);
    // Keyboard Shortcuts needs the command manager, which this test has not made.
    const juce::StringArray filled { "Audio Devices", "MIDI Devices", "Plugins", "General Behaviour", "Loop Database",
                                     "Control Surfaces", "Marketplace" };

    for (auto& name : SettingsPanel::getPageNames())
    {
        SCOPED_TRACE (name);
        // Looked up before the page has been shown, so the note must exist from the time the
        // screen is made.
        auto* note = screen.findPendingNote (name);

        // Seven of the eight page names are in the filled list, so "Keyboard Shortcuts" is the one
        // that goes on to the checks after this block. A page that gains or loses its content has
        // to be moved in or out of that list.
        if (filled.contains (name))
        {
            EXPECT_EQ (note, nullptr);
            continue;
        }

        ASSERT_NE (note, nullptr);
        EXPECT_EQ (note->getText(), SettingsPanel::getPendingPageText (name));
        EXPECT_GT (note->getText().length(), 20);
        EXPECT_FALSE (note->getText().containsAnyOf ("\r\n"));
        // An unknown name gets a general text; a page that returned it would have no line written
        // for it.
        EXPECT_NE (note->getText(), SettingsPanel::getPendingPageText ("no such page")) << "a line of its own";

        // The page has to be the current one before its bounds and pixels are judged.
        screen.showPage (name);
        auto* page = screen.getCurrentPage();
        ASSERT_NE (page, nullptr);
        // The note fills the whole page, so nothing else can share the space with it.
        EXPECT_EQ (note->getBounds(), page->getLocalBounds());
        EXPECT_GE (PixelProbe::ofComponent (*page, background).getTextContrast(), 4.5) << "the line is readable";
    }
}

TEST_F (SettingsPagesTest, ShowPageMatchesIgnoringCaseClearsEverythingForNoMatchAndSavesOnlyOnASwitch)
{
    SettingsPanel screen;
    screen.setBounds (0, 0, 1200, 800);
    LogCapture log;

    // One call of showPage: the name passed, the page expected to be current after it (null for
    // none) and whether settings should be written.
    struct Step { const char* name; const char* page; bool saves; };

    // In order, each from the state the previous one left.
    const Step steps[] = {
        { "keyboard SHORTCUTS", "Keyboard Shortcuts", true },
        { "Keyboard Shortcuts", "Keyboard Shortcuts", false },  // already current: no change, no save
        { "No Such Page",       nullptr,              true },
        { "",                   nullptr,              false },  // still none
        { "audio devices",      "Audio Devices",      true },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // An unsaved change, so that a save leaves its line in the log.
        GlobalFunctions::setSettingValue (SettingKeys::tempDirectory, juce::String (step.name) + "x");
        // Cleared after the setting was changed and just before the call, so that a line found
        // later comes from showPage alone. The "x" added to the name keeps the value non-empty
        // even for the step with an empty name, and as the step names differ, each step stores a
        // new value.
        log.clear();

        screen.showPage (step.name);

        // Visible pages are counted over the full list of names, which also catches a former page
        // that was left showing behind the new one.
        int numVisible = 0;

        for (auto& name : SettingsPanel::getPageNames())
            numVisible += screen.findPage (name)->isVisible() ? 1 : 0;

        // No match clears the page, the row selection and the help text together. The third step
        // saves because it leaves "Keyboard Shortcuts"; the fourth does not, as there was no page
        // to leave.
        if (step.page == nullptr)
        {
            EXPECT_EQ (screen.getCurrentPage(), nullptr);
            EXPECT_EQ (numVisible, 0);
            EXPECT_EQ (screen.getSelectedRows().size(), 0);
            EXPECT_EQ (screen.getHelpLabel().getText(), "");
        }
        else
        {
            auto* page = screen.findPage (step.page);
            EXPECT_EQ (screen.getCurrentPage(), page);
            EXPECT_TRUE (page->isVisible());
            EXPECT_EQ (numVisible, 1);
            EXPECT_EQ (screen.getSelectedRows().size(), 1);
            // Row numbers follow the order of getPageNames: "Keyboard Shortcuts" is row 4 and
            // "Audio Devices" row 0.
            EXPECT_TRUE (screen.getSelectedRows().contains (SettingsPanel::getPageNames().indexOf (step.page)));
            EXPECT_EQ (screen.getHelpLabel().getText(), page->getHelpText());
        }

        EXPECT_EQ (log.contains ("Wrote settings file: "), step.saves);
    }
}

TEST_F (SettingsPagesTest, TheListColumnIsLaidOutAndAClickOnTheHelpTextReachesTheList)
{
    SettingsPanel screen;
    screen.setBounds (0, 0, 1000, 700);
    // getComponentAt finds nothing in a component that is not visible, so the hit test below
    // depends on this.
    screen.setVisible (true);

    EXPECT_EQ (SettingsPanel::getPageNames(),
               juce::StringArray ({ "Audio Devices", "MIDI Devices", "Plugins", "General Behaviour",
                                    "Keyboard Shortcuts", "Loop Database", "Control Surfaces", "Marketplace" }));
    EXPECT_EQ (screen.getPageList().getRowHeight(), 30);
    // The list is a column of 200 x 700 less 6 pixels on each side: 200 - 12 = 188 and 700 - 12 =
    // 688. The label lies inside it by 2 more across and 4 more down, giving 8, 10, 184 and 680.
    // The page takes what is left from x 204: 1000 - 204 = 796.
    EXPECT_EQ (screen.getPageList().getBounds(), juce::Rectangle<int> (6, 6, 188, 688));
    EXPECT_EQ (screen.getHelpLabel().getBounds(), juce::Rectangle<int> (8, 10, 184, 680));
    EXPECT_EQ (screen.getCurrentPage()->getBounds(), juce::Rectangle<int> (204, 0, 796, 700));
    EXPECT_TRUE (screen.getHelpLabel().getJustificationType() == juce::Justification::bottomLeft);

    // Row 4 lies under the label; the toolkit's hit test finds the list's row there, and a
    // click on it shows the row's page.
    auto& list = screen.getPageList();
    // Row 4 starts 4 * 30 = 120 down the list, so its centre is 135 down, about y 141 on the
    // screen component once the list's own 6 is added. The false leaves the scroll offset out,
    // which is zero here: eight rows take 240 of the list's 688 pixels.
    const auto point = list.getRowPosition (4, false).getCentre() + list.getPosition();
    ASSERT_TRUE (screen.getHelpLabel().getBounds().contains (point));

    auto* hit = screen.getComponentAt (point);
    ASSERT_NE (hit, nullptr);
    // The hit test returns the innermost component, which may be the row or something within it;
    // isParentOf accepts any depth.
    ASSERT_TRUE (list.isParentOf (hit));

    MouseDriver mouse (*hit);
    // The point is in the screen's coordinates, while the driver works in those of the component
    // it was given.
    mouse.click (hit->getLocalPoint (&screen, point).toFloat());
    ASSERT_NE (screen.getCurrentPage(), nullptr);
    EXPECT_EQ (screen.getCurrentPage()->getName(), "Keyboard Shortcuts");

    // Control: a label that took clicks would be what the hit test finds.
    screen.getHelpLabel().setInterceptsMouseClicks (true, true);
    // This comes last because the label now blocks the list. It also shows that the earlier hit
    // was not luck: the label really does cover the point.
    EXPECT_EQ (screen.getComponentAt (point), &screen.getHelpLabel());
}

TEST_F (SettingsPagesTest, ThePageMarketplaceIsListedInTheProgramButNotInAChildProcess)
{
    // The page must be listed whichever way the tab's flag stands, so a new screen is made after
    // each change of the flag.
    for (bool marketplaceTab : { false, true })
    {
        SCOPED_TRACE (marketplaceTab ? "marketplace tab on" : "marketplace tab off");
        ApplicationState::setMarketplaceEnabled (marketplaceTab);
        SettingsPanel screen;
        EXPECT_EQ (SettingsPanel::getPageNames().size(), 8);
        EXPECT_EQ (screen.getPageList().getModel()->getNumRows(), 8);
        EXPECT_NE (screen.findPage ("marketplace"), nullptr);
    }
    // The flags are program-wide, so they are put back for later tests. The checks between are
    // EXPECTs, which do not leave the test on failure, so this line is still reached.
    ApplicationState::setMarketplaceEnabled (false);

    // Set before the screen is made, and the inner block destroys that screen before the flag goes
    // back. Seven rows are the eight pages less Marketplace.
    ApplicationState::setChildProcess (true);
    {
        SettingsPanel screen;
        EXPECT_EQ (screen.getPageList().getModel()->getNumRows(), 7);
        EXPECT_EQ (screen.findPage ("Marketplace"), nullptr);
    }
    ApplicationState::setChildProcess (false);
}

TEST_F (SettingsPagesTest, TheSelectedRowIsHighlightedWithTheSelectedTextColour)
{
    SettingsPanel screen;
    screen.setBounds (0, 0, 1000, 700);
    auto& list = screen.getPageList();
    auto* model = list.getModel();

    // Paints one row by itself at the list's width and row height, over the plain background. The
    // selected state is taken from the list and not passed in, so the test also depends on row 0
    // being selected at the start.
    auto paintRow = [&] (int row)
    {
        return PixelProbe (188, 30, background).paint ([&] (juce::Graphics& g)
        {
            model->paintListBoxItem (row, g, 188, 30, list.isRowSelected (row));
        });
    };

    // Row 0 is selected, row 1 not: the fill at the row's empty right end, the text colours
    // wherever the name's glyphs are drawn.
    // The scheme's two text colours may be alike: two apart for the test, put back after.
    const auto schemeText = textColour, schemeSelectedText = selectedRowText;
    // These are global colours read at paint time. Both rows are therefore painted between this
    // change and the put-back below, and the checks that follow use the finished pixels.
    textColour = juce::Colour (0xffff8000);
    selectedRowText = juce::Colour (0xff0080ff);

    auto selected = paintRow (0), plain = paintRow (1);
    textColour = schemeText;
    selectedRowText = schemeSelectedText;

    // The highlight is blended over the background, hence a small tolerance for rounding; the
    // unselected row must show the background exactly.
    EXPECT_TRUE (selected.hasColourAt (180, 2, background.overlaidWith (mediaListHighlight), 6));
    EXPECT_TRUE (plain.hasColourAt (180, 2, background, 0));

    // Counts pixels near a colour in the left 150 pixels, where the name is drawn. Orange and blue
    // lie at opposite ends in red and in blue, so at a tolerance of 24 a pixel cannot pass for
    // both.
    auto countNear = [] (const PixelProbe& probe, juce::Colour colour)
    {
        int n = 0;

        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 150; ++x)
                if (probe.hasColourAt (x, y, colour, 24))
                    ++n;

        return n;
    };

    const juce::Colour orange (0xffff8000), blue (0xff0080ff);
    // Glyph edges are blended with the fill and may miss the tolerance, so a handful of
    // full-colour pixels is enough. The wrong colour must not turn up at all.
    EXPECT_GT (countNear (selected, blue), 5);
    EXPECT_EQ (countNear (selected, orange), 0);
    EXPECT_GT (countNear (plain, orange), 5);
    EXPECT_EQ (countNear (plain, blue), 0);
}

// The selected page's row in the list at the side passes the 4.5:1 contrast text needs.
TEST_F (SettingsPagesTest, TheSelectedPageRowIsReadable)
{
    SettingsPanel screen;
    screen.setBounds (0, 0, 1000, 700);
    auto& list = screen.getPageList();
    // The row is painted below with the selected flag fixed to true, so this confirms that the
    // list itself is in that state.
    ASSERT_TRUE (list.isRowSelected (0));

    auto selected = PixelProbe (188, 30, background).paint ([&] (juce::Graphics& g)
    {
        list.getModel()->paintListBoxItem (0, g, 188, 30, true);
    });

    // Measured over the name's part of the row, leaving out the empty right end.
    EXPECT_GE (selected.getTextContrast ({ 0, 0, 150, 30 }), 4.5);
}

TEST_F (SettingsPagesTest, AGridPageIsTheSelectedObjectOfItsRowsAndLaysThemOut700Wide)
{
    GridPage plain (false), scrolling (true);

    // Both pages go through the same checks; a viewport exists on the scrolling one alone, which
    // is also how the trace tells them apart.
    for (auto* page : { &plain, &scrolling })
    {
        SCOPED_TRACE (page->getViewport() != nullptr ? "scrolling" : "plain");
        page->setBounds (0, 0, 900, 400);
        ASSERT_NE (page->getPropertyPanel(), nullptr);

        // The rows read and write the page through the registered class.
        auto* row = page->getPropertySet().findComponent ("Colour");
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getValue().toString(), "red");
        // The write travels from the row through the registered class to the page's setProperty,
        // and the next line reads the page's own member to prove that it arrived.
        row->setValue ("blue");
        EXPECT_EQ (page->colour, "blue");
        EXPECT_TRUE (page->getPropertySet().findComponent ("Name")->getValue().isVoid());

        // The class on a selection without a page: an empty set, void, nothing changed.
        auto* panelClass = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (page));
        ASSERT_NE (panelClass, nullptr);
        // The same class is asked with and without a page in the selection. An empty selection
        // must give an empty set and a void value, not a crash on a missing first object.
        EXPECT_EQ (panelClass->createPropertySet ({ page }).getNumComponents(), 40);
        EXPECT_EQ (panelClass->createPropertySet ({}).getNumComponents(), 0);
        EXPECT_TRUE (panelClass->getProperty ({ {}, "Colour", {} }).isVoid());
        EXPECT_EQ (page->getDescription(), "Grid Page");
    }

    // The width stays at 700 although the page is 900 wide; the height follows the page, 400 less
    // 6 above and below.
    EXPECT_EQ (plain.getPropertyPanel()->getBounds(), juce::Rectangle<int> (6, 6, 700, 388));
    // The viewport is wider than the panel by the scroll bar's 10 pixels, so the bar does not
    // cover the rows. Inside it the panel has its full height, 40 rows of 23, and starts at 0, 0.
    EXPECT_EQ (scrolling.getViewport()->getBounds(), juce::Rectangle<int> (6, 6, 710, 388));
    EXPECT_EQ (scrolling.getPropertyPanel()->getBounds(), juce::Rectangle<int> (0, 0, 700, 40 * 23));
    EXPECT_EQ (scrolling.getViewport()->getScrollBarThickness(), 10);
}

TEST_F (SettingsPagesTest, OptionRowsSitInTheirCellsAndOneProcessorMovesTheNumberRowsUp)
{
    // A row's place in the grid, in grid units and not pixels.
    struct Cell { const char* name; int x, y, w, h; };

    // The full set of 11 rows for several processors: the number rows at the left, the info rows
    // in column 13 and the switches and reset from column 14.
    const Cell many[] =
    {
        { "CPU Cores to Use", 0, 0, 13, 1 }, { "Max Monitoring Latency", 0, 1, 13, 1 },
        { "Low Latency Buffer Size", 0, 2, 13, 1 }, { "Internal Buffer Multiplier", 0, 3, 13, 1 },
        { "maxLatencyInfo", 13, 1, 1, 1 }, { "lowLatencyInfo", 13, 2, 1, 1 }, { "interBufferInfo", 13, 3, 1, 1 },
        { "Use 64-bit Maths When Mixing Tracks (Uses More CPU)", 14, 0, 10, 1 },
        { "Only Show Enabled Devices", 14, 1, 10, 1 }, { "Use Realtime Priority Mode", 14, 2, 10, 1 },
        { "Reset Audio Settings", 14, 3, 10, 1 },
    };

    // With one processor there is no "CPU Cores to Use", and the three number rows each move up
    // one. This is a sample of five of the ten rows; the count in the table below covers the
    // others.
    const Cell one[] =
    {
        { "Max Monitoring Latency", 0, 0, 13, 1 }, { "Low Latency Buffer Size", 0, 1, 13, 1 },
        { "Internal Buffer Multiplier", 0, 2, 13, 1 }, { "maxLatencyInfo", 13, 1, 1, 1 },
        { "Reset Audio Settings", 14, 3, 10, 1 },
    };

    struct Case { int processors; const Cell* cells; size_t numCells; int numRows; };
    const Case cases[] = { { 4, many, std::size (many), 11 }, { 1, one, std::size (one), 10 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.processors);
        DevicesSettingsPanel::DevicesSettingsPanelSelectable s;
        PropertyCompSet set (SelectableList { &s });
        // The processor count is passed in, so both layouts can be tested on any machine.
        DevicesSettingsPanelSelectableClass::addRows (set, c.processors);
        // An exact count, because the loop over the cells would not notice a row that was added
        // without being listed.
        ASSERT_EQ (set.getNumComponents(), c.numRows);
        EXPECT_EQ (set.findComponent ("CPU Cores to Use") != nullptr, c.processors > 1);

        for (size_t i = 0; i < c.numCells; ++i)
        {
            auto& cell = c.cells[i];
            SCOPED_TRACE (cell.name);
            auto* row = set.findComponent (cell.name);
            ASSERT_NE (row, nullptr);
            // Rectangles are used here just to compare four numbers at once, with a readable
            // message on failure.
            EXPECT_EQ (juce::Rectangle<int> (row->gridX, row->gridY, row->gridWidth, row->gridHeight),
                       juce::Rectangle<int> (cell.x, cell.y, cell.w, cell.h));
        }
    }

    EXPECT_EQ (DevicesSettingsPanelSelectableClass::getMultiplierText (2, 256, 48000.0), "x2, 512 samples (10.7 ms)");
    EXPECT_EQ (DevicesSettingsPanelSelectableClass::getMultiplierText (1, 16, 44100.0), "x1, 16 samples (0.4 ms)");

    // No device open: 16 samples at 44100.
    devices->setInternalBufferMultiplier (3);
    // The value is the number followed by its display text in quotes. With the fallback of 16
    // samples, 3 * 16 = 48, and 48 / 44100 is 1.09 ms, shown as 1.1.
    EXPECT_EQ (getOption ("Internal Buffer Multiplier").toString(), "3\"x3, 48 samples (1.1 ms)\"");
    EXPECT_EQ (getOption ("Max Monitoring Latency").toString(), "5\"5.00 ms\"");
    EXPECT_TRUE (getOption ("maxLatencyInfo").toString().startsWith ("Low latency mode allows you"));
    EXPECT_TRUE (getOption ("lowLatencyInfo").toString().contains ("to be used.\r\nThis is equivalent"));
    EXPECT_TRUE (getOption ("No Such Row").isVoid());
}

TEST_F (SettingsPagesTest, OptionValuesAreStoredWithinTheirRangesAndTextWithoutANumberChangesNothing)
{
    // A value sent to a row, the setting it lands in and what must be stored there afterwards.
    struct Case { const char* row; juce::var sent; const EngineSetting& key; juce::var stored; };

    const Case cases[] =
    {
        { "Internal Buffer Multiplier", 0, SettingKeys::internalBuffer, 1.0 },
        { "Internal Buffer Multiplier", 1000, SettingKeys::internalBuffer, 10.0 },
        { "Internal Buffer Multiplier", "4", SettingKeys::internalBuffer, 4.0 },
        { "Max Monitoring Latency", -1, SettingKeys::maxLatency, 0.0 },
        { "Max Monitoring Latency", 12.5, SettingKeys::maxLatency, 12.5 },
        { "Max Monitoring Latency", "abc", SettingKeys::maxLatency, 12.5 },
        { "Low Latency Buffer Size", 99.0, SettingKeys::lowLatencyBuffer, 30.0 },
        { "Use 64-bit Maths When Mixing Tracks (Uses More CPU)", true, SettingKeys::use64Bit, true },
    };

    // The cases run in order and build on one another: "abc" has no number in it, so it must leave
    // the 12.5 stored by the case before. The out-of-range ones are pulled to the nearest limit,
    // such as 1000 to 10 for the multiplier and 99 to 30 for the low latency buffer.
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " <- " + c.sent.toString());
        setOption (c.row, c.sent);
        EXPECT_EQ (GlobalFunctions::getSettingValue (c.key).toString(), c.stored.toString());
    }

    // The last multiplier case sent the text "4", so the device manager has to have followed the
    // setting.
    EXPECT_EQ (devices->getInternalBufferMultiplier(), 4);

    // A bad stored value reads back within the range.
    GlobalFunctions::setSettingValue (SettingKeys::lowLatencyBuffer, -7);
    // The -7 was written past the option's range check, so the limit has to be applied on reading
    // as well.
    EXPECT_EQ (getOption ("Low Latency Buffer Size").toString(), "0\"0.00 ms\"");

    // The realtime switch goes through its option and says so in the log.
    setOption ("Use Realtime Priority Mode", true);
    EXPECT_TRUE ((bool) GlobalFunctions::getSettingValue (SettingKeys::useRealtime));
    // Switched back off at the end, which also leaves the stored setting off for what runs later.
    setOption ("Use Realtime Priority Mode", false);
    EXPECT_FALSE ((bool) getOption ("Use Realtime Priority Mode"));
}

TEST_F (SettingsPagesTest, TheResetDialogAsksWithTwoTickBoxesAndOnlyOkResets)
{
    // A value away from the default of 5.0, so that a reset can be told from no reset.
    GlobalFunctions::setSettingValue (SettingKeys::maxLatency, 20.0);
    juce::StringArray seen;
    int answer = 2;
    bool tickInputs = false;

    // The dialog runner is a replaceable static function. It is swapped so that no modal window
    // waits for a user, and kept here to be put back.
    auto previous = DevicesSettingsPanelSelectableClass::runResetDialog;
    DevicesSettingsPanelSelectableClass::runResetDialog = [&] (juce::AlertWindow& w)
    {
        seen.add (w.getName());
        seen.add (juce::String (w.getNumCustomComponents()));

        for (int i = 0; i < w.getNumCustomComponents(); ++i)
        {
            auto* box = dynamic_cast<juce::ToggleButton*> (w.getCustomComponent (i));
            // Noted before the tick is changed below, so the text shows the state the dialog
            // opened with, for example "Reset input devices off 200x20".
            seen.add (box->getButtonText() + (box->getToggleState() ? " on" : " off") + " " + juce::String (box->getWidth()) + "x" + juce::String (box->getHeight()));

            if (i == 0)
                box->setToggleState (tickInputs, juce::dontSendNotification);
        }

        return answer;
    };

    setOption ("Reset Audio Settings", "Reset Audio Settings");
    // Checked after the first run, because the second run adds four more entries to the same
    // array.
    EXPECT_EQ (seen, juce::StringArray ({ "Reset Audio Settings?", "2", "Reset input devices off 200x20", "Reset output devices off 200x20" }));
    EXPECT_EQ ((double) GlobalFunctions::getSettingValue (SettingKeys::maxLatency), 20.0);

    // The same request again, now answered with OK and with the input box ticked; the latency
    // going from 20.0 to 5.0 shows that the reset took place.
    answer = 1;
    tickInputs = true;
    setOption ("Reset Audio Settings", "Reset Audio Settings");
    EXPECT_EQ ((double) GlobalFunctions::getSettingValue (SettingKeys::maxLatency), 5.0);

    // The lambda refers to locals of this test, so it must not stay installed once they are gone.
    DevicesSettingsPanelSelectableClass::runResetDialog = previous;
}

TEST_F (SettingsPagesTest, TheChannelListShowsWaveDevicesAndFollowsTheFilter)
{
    // The devices exist before the page is made, so its channel list has them to show from the
    // start.
    addDevices();
    DevicesSettingsPanel page;
    page.setBounds (0, 0, 1100, 700);
    auto& list = page.getChannelList();

    struct Case { bool onlyEnabled; juce::StringArray outputs, inputs; };
    const Case cases[] = { { false, { "Speakers", "Phones", "Monitors" }, { "Mic" } }, { true, { "Speakers", "Phones" }, { "Mic" } } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.onlyEnabled);
        setOption ("Only Show Enabled Devices", c.onlyEnabled);
        // The list follows the option through messages and not within the call, so the test pumps
        // them until the names match. The filter drops Monitors, the disabled output.
        ASSERT_TRUE (pumpUntil ([&] { return list.outputNames == c.outputs; }));
        EXPECT_EQ (list.inputNames, c.inputs);
        // Outputs and inputs share one list: 3 + 1 = 4 rows unfiltered, 2 + 1 = 3 with the filter
        // on.
        EXPECT_EQ (list.getNumRows(), c.outputs.size() + c.inputs.size());
    }

    // The filter goes back off so that the disabled Monitors has a row again for the checks below.
    setOption ("Only Show Enabled Devices", false);
    ASSERT_TRUE (pumpUntil ([&] { return list.getNumRows() == 4; }));

    // Rows: kinds and default texts; a second enabled output offers itself as the default.
    struct RowCase { const char* kind; const char* defaultText; bool enabled; };
    // In row order, outputs before inputs: Speakers, Phones, Monitors, Mic. A disabled output and
    // an input offer no default text.
    const RowCase rows[] = { { "Output", "Default wave output", true }, { "Output", "(Set as default)", true },
                             { "Output", "", false }, { "Input", "", true } };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        auto* row = dynamic_cast<DevicesListBox::DevicesListRow*> (list.getListBox().getComponentForRowNumber (i));
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getKindText(), rows[i].kind);
        EXPECT_EQ (row->getDefaultText(), rows[i].defaultText);
        EXPECT_EQ (row->isDeviceEnabled(), rows[i].enabled);
    }

    // A virtual MIDI input says what it is.
    DevicesListBox midiList ("MIDI:", {}, false);
    // Names are put in by hand here. The list makes its row components from updateContent and the
    // size it is given, so both calls are needed before a row can be fetched.
    midiList.inputNames.add ("All Keys");
    midiList.updateContent();
    midiList.setBounds (0, 0, 600, 200);
    auto* keysRow = dynamic_cast<DevicesListBox::DevicesListRow*> (midiList.getListBox().getComponentForRowNumber (0));
    ASSERT_NE (keysRow, nullptr);
    EXPECT_EQ (keysRow->getKindText(), "Virtual input");
    // A row holds a name and not a device; the device is looked up by that name among the list's
    // own kind.
    EXPECT_EQ (keysRow->findInputDevice(), keys);

    // The same name in an audio list finds no (MIDI) device.
    DevicesListBox audioList ("Channels:", {}, true);
    audioList.inputNames.add ("All Keys");
    audioList.updateContent();
    audioList.setBounds (0, 0, 600, 200);
    auto* wrongKind = dynamic_cast<DevicesListBox::DevicesListRow*> (audioList.getListBox().getComponentForRowNumber (0));
    EXPECT_EQ (wrongKind->findInputDevice(), nullptr);
}

TEST_F (SettingsPagesTest, RowClicksSwitchDevicesSelectThemOnThePageAndAnswerTooltipsByArea)
{
    addDevices();
    DevicesSettingsPanel page;
    page.setBounds (0, 0, 1100, 700);
    auto& list = page.getChannelList();
    // Four rows mean that the disabled Monitors is listed too, so switching a device off in this
    // test does not remove its row.
    ASSERT_EQ (list.getNumRows(), 4);

    // Fetches the row anew at each use, because the list may refresh or replace its row components
    // after a click or updateContent.
    auto row = [&] (int i) { return dynamic_cast<DevicesListBox::DevicesListRow*> (list.getListBox().getComponentForRowNumber (i)); };
    ASSERT_NE (row (3), nullptr);
    // Places within a row: x 20 is on the enable box, x 150 on the name area, and 30 pixels in
    // from the right end is the default button's area.
    const float y = 10.0f, right = (float) row (1)->getWidth() - 30.0f;

    // A press on the enable box, moved off and released elsewhere, does nothing.
    MouseDriver (*row (3)).down ({ 20.0f, y });
    MouseDriver (*row (3)).up ({ 200.0f, y });
    EXPECT_TRUE (mic->isEnabled());

    // The press selected the row and its device on the page.
    EXPECT_TRUE (list.getListBox().isRowSelected (3));
    // The page's selection manager holds Selectable pointers, so the device is cast to its base
    // for the comparison.
    EXPECT_EQ (page.getSelectionManager()->getSelectedObjects().getFirst(), static_cast<Selectable*> (mic));

    // A click on the enable box switches the device, and again back.
    MouseDriver (*row (3)).click ({ 20.0f, y });
    EXPECT_FALSE (mic->isEnabled());
    EXPECT_FALSE (row (3)->isDeviceEnabled());
    MouseDriver (*row (3)).click ({ 20.0f, y });
    EXPECT_TRUE (mic->isEnabled());

    // A row whose device went away: the click only repaints.
    list.inputNames.set (0, "Gone");
    list.updateContent();
    MouseDriver (*row (3)).click ({ 20.0f, y });
    EXPECT_TRUE (mic->isEnabled());
    EXPECT_FALSE (row (3)->isDeviceEnabled());

    // Tooltips by area; a disabled output's right side is no default button.
    MouseDriver (*row (1)).move ({ 20.0f, y });
    EXPECT_EQ (row (1)->getTooltip(), "Click here to enable/disable this device$enabledevicebutton");
    MouseDriver (*row (1)).move ({ right, y });
    EXPECT_EQ (row (1)->getTooltip(), "Click here to make this device the default output$defaultwavebutton");
    // Row 2 is Monitors, which is disabled: the same place that offered the default button on row
    // 1 now gives the general text.
    MouseDriver (*row (2)).move ({ right, y });
    EXPECT_EQ (row (2)->getTooltip(), "Audio device - click to select it and edit its properties");
    MouseDriver (*row (1)).move ({ 150.0f, y });
    EXPECT_EQ (row (1)->getTooltip(), "Audio device - click to select it and edit its properties");
}

TEST_F (SettingsPagesTest, DeselectAllRowsReachesTheNearestPageWhereverTheListSits)
{
    ListenerAbovePage above;
    ListeningPage page;
    // The chain is above, page, inner, list. Going up from the list, the page is the nearest
    // settings page, and the search must stop there and not go on to the listener around it.
    above.addAndMakeVisible (page);
    // Each level needs a size, or the click would not fall inside the list.
    above.setBounds (0, 0, 400, 300);
    page.setBounds (0, 0, 400, 300);
    page.inner.setBounds (0, 0, 400, 300);
    page.list.setBounds (0, 0, 400, 300);
    MouseDriver (page.list.getListBox()).click ({ 100.0f, 100.0f });     // the list is empty: its background

    EXPECT_EQ (page.messages, juce::StringArray ("deselectAllRows"));
    EXPECT_TRUE (above.messages.isEmpty());

    // A list directly on a page that does not listen: nobody hears it (and nothing breaks).
    GridPage quiet (false);
    DevicesListBox list ("x", {}, true);
    quiet.addAndMakeVisible (list);
    // Passes if it returns: with a page that is not an ActionListener there is no one to call.
    list.sendDeselectAllRows();
}

TEST_F (SettingsPagesTest, RowsPaintATickOrACrossAndTheSelectedFill)
{
    addDevices();
    DevicesListBox list ("Channels:", {}, true);
    // One enabled and one disabled device by name; the rows take their state from the devices made
    // above.
    list.outputNames.addArray ({ "Speakers", "Monitors" });
    list.updateContent();
    list.setBounds (0, 0, 600, 200);

    auto rowAt = [&] (int i) { return dynamic_cast<DevicesListBox::DevicesListRow*> (list.getListBox().getComponentForRowNumber (i)); };
    // Counts the pixels of an area that are near a colour, with a wide tolerance because the
    // shapes are small and their edges are blended.
    auto countNear = [] (const PixelProbe& probe, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (probe.hasColourAt (x, y, colour, 40))
                    ++n;

        return n;
    };

    // The enable box's part of a row. Restricting the count to it keeps other coloured parts of
    // the row out of the result.
    const juce::Rectangle<int> shapeBox (7, 4, 22, 12);
    // Painted over containerBackground, the colour the fill checks at the end compare against.
    auto enabledProbe = PixelProbe::ofComponent (*rowAt (0), containerBackground);
    auto disabledProbe = PixelProbe::ofComponent (*rowAt (1), containerBackground);

    EXPECT_GT (countNear (enabledProbe, shapeBox, green), 10);
    EXPECT_EQ (countNear (enabledProbe, shapeBox, red), 0);
    EXPECT_GT (countNear (disabledProbe, shapeBox, red), 10);
    EXPECT_EQ (countNear (disabledProbe, shapeBox, green), 0);

    // Selected: the list's selection fill where nothing else is drawn.
    list.getListBox().selectRow (1);
    auto selectedProbe = PixelProbe::ofComponent (*rowAt (1), containerBackground);
    EXPECT_TRUE (selectedProbe.hasColourAt (80, 2, containerBackground.overlaidWith (mediaListHighlight), 6));
    // The control: the same pixel of the same row, before it was selected, shows the bare
    // background.
    EXPECT_TRUE (disabledProbe.hasColourAt (80, 2, containerBackground, 6));
}

} // namespace fervaline_test
