#include "support/ComponentTestHelpers.h"
#include "support/WindowTest.h"

#include "ui/ColourScheme.h"
#include "ui/MidiLearnButton.h"
#include "ui/MidiLearnOverlay.h"

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/model/automation/fervaline_ParameterChangeHandler.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    struct Control  : public juce::Component,
                      public MidiLearnOverlay
    {
        Control()                                           { setSize (60, 30); }
        void paint (juce::Graphics& g) override             { g.fillAll (juce::Colours::black); paintOverlay (g, getLocalBounds()); }
        fe::Track* getTrack() override                      { return track; }

        fe::Track* track = nullptr;
    };

    class MidiLearnOverlayTest  : public WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
            fe::GlobalFunctions::PropsFileHolder::deleteInstance();
            fe::ExternalControllerManager::deleteInstance();
            manager = fe::ExternalControllerManager::getInstance();
            devices = fe::DeviceManager::getInstance();
            devices->clearAllDevices();
            devices->addMidiInputDevice (std::make_unique<fe::PhysicalMidiInputDevice> ("Keys", 0, &ports))->setEnabled (true);
        }

        void TearDown() override
        {
            fe::MidiLearn::getInstance()->setActive (false);
            fe::ExternalControllerManager::deleteInstance();
            devices->clearAllDevices();
            WindowTest::TearDown();
        }

        /** A custom surface in use on the "Keys" input (taken over from an earlier one) that
            maps the action. */
        void mapOnACustomSurface (const juce::String& name, int action)
        {
            ASSERT_TRUE (manager->createCustomController (name));
            auto* c = manager->getControllers().getLast();
            c->setMidiInputDevice ("Keys");
            dynamic_cast<fe::CustomControlSurface&> (*c->getSurface()).addMapping ({ 0x10007, -1, 1, action });
            ASSERT_TRUE (c->isEnabled());
        }

        fe::ExternalControllerManager* manager = nullptr;
        fe::DeviceManager* devices = nullptr;
        fe::LoopbackMidiPortBackend ports { { "Keys" }, {} };
    };

    bool isMarker (juce::Colour c)      { return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() < 60; }
}

TEST_F (MidiLearnOverlayTest, TheCornerMarkerShowsOnlyWhileLearningAControlACustomSurfaceMaps)
{
    using Action = fe::CustomControlSurface::ActionID;
    Control control;
    control.setSingleAssignment (Action::play);
    control.addParameter ("Play", Action::play);

    // Inside the triangle by the top right corner, and a point of the label box away from it.
    const juce::Point<int> corner (control.getWidth() - 4, 3), middle (10, 20);
    auto learning = [] (bool on) { fe::MidiLearn::getInstance()->setActive (on); };

    learning (false);
    const auto off = paintToImage (control);
    EXPECT_FALSE (control.isShowingOverlay());

    // Learning, no custom surface: the label box but no marker.
    learning (true);
    ASSERT_TRUE (control.isShowingOverlay());
    EXPECT_FALSE (control.hasCustomControllerMapping());
    auto plain = paintToImage (control);
    EXPECT_NE (plain.getPixelAt (middle.x, middle.y), off.getPixelAt (middle.x, middle.y));
    EXPECT_FALSE (isMarker (plain.getPixelAt (corner.x, corner.y)));

    // A surface that maps another action: still none.
    mapOnACustomSurface ("Knobs", Action::stop);
    EXPECT_FALSE (control.hasCustomControllerMapping());

    mapOnACustomSurface ("Faders", Action::play);
    ASSERT_TRUE (control.hasCustomControllerMapping());
    auto marked = paintToImage (control);
    EXPECT_TRUE (isMarker (marked.getPixelAt (corner.x, corner.y)));
    EXPECT_EQ (marked.getPixelAt (middle.x, middle.y), plain.getPixelAt (middle.x, middle.y));

    // Learning off: nothing at all, mapping or not.
    learning (false);
    EXPECT_EQ (paintToImage (control).getPixelAt (corner.x, corner.y), off.getPixelAt (corner.x, corner.y));

    // A control with nothing to learn shows no overlay.
    learning (true);
    Control empty;
    EXPECT_FALSE (empty.isShowingOverlay());
}

// A click on a learnable button while learning starts an assignment instead of pressing it: a
// single assignment asks the Edit to bind that action at once, several learnable actions are
// offered in a menu first (the choice is bound, a dismissed menu binds nothing); with learning
// off, or nothing to learn, the click presses the button (its lamp toggles).
TEST_F (MidiLearnOverlayTest, AClickWhileLearningStartsAnAssignmentInsteadOfPressingTheButton)
{
    using Action = fe::CustomControlSurface::ActionID;

    struct Button  : public MidiLearnButton
    {
        Button()  : MidiLearnButton ("b", nullptr, StandardButton::plainButton, {}, 0.4f)  { setIndicatorState (false); }
        using MidiLearnButton::clicked;
    };

    auto& e = openEditFromXml ("<EDIT/>");
    services.setActiveEdit (&e);
    auto& handler = e.getParameterChangeHandler();

    struct Case
    {
        const char* name;
        bool learning;
        std::function<void (Button&)> prepare;
        int menuAnswer;         // -1: no menu expected
        int pendingAction;      // -1: nothing to bind
        bool lampToggles;
    };

    const Case cases[] = {
        { "off",         false, [] (Button& b) { b.setSingleAssignment (Action::toggleLoop); }, -1, -1, true },
        { "single",      true,  [] (Button& b) { b.setSingleAssignment (Action::toggleLoop); }, -1, (int) Action::toggleLoop, false },
        { "two",         true,  [] (Button& b) { b.addParameter ("Mute", 1100); b.addParameter ("Solo", 1200); }, 1200, 1200, false },
        { "dismissed",   true,  [] (Button& b) { b.addParameter ("Mute", 1100); b.addParameter ("Solo", 1200); }, 0, -1, false },
        { "nothing",     true,  [] (Button&) {}, -1, -1, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        handler.actionFunctionTriggered (-1);
        fe::MidiLearn::getInstance()->setActive (c.learning);
        Button b;
        c.prepare (b);

        if (c.menuAnswer >= 0)
            services.addAnswer (c.menuAnswer);

        const auto menusBefore = services.getLastMenu().describe();
        b.clicked();

        EXPECT_EQ (handler.getPendingActionID(), c.pendingAction);
        EXPECT_EQ (b.getIndicatorState(), c.lampToggles);

        if (c.menuAnswer >= 0)
        {
            EXPECT_EQ (services.getLastMenu().describe(), "Mute [1100]\nSolo [1200]\n");
        }
        else
        {
            EXPECT_EQ (services.getLastMenu().describe(), menusBefore) << "no menu";
        }
    }

    services.setActiveEdit (nullptr);
}

} // namespace fervaline_test
