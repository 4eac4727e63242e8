// Shows the transport panel above the transport bar over a small Edit that plays on the audio
// device (JACK), with the built-in command keys on the window: `transport_viewer [seconds]`
// quits after that many seconds (default 60). For a look, and for xdotool, under Xvfb.

#include "ui/macros/FervalineCommandManager.h"
#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/edit/TransportBar.h"
#include "ui/edit/TransportComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    /** Owns nothing but answers for the selection, as the Edit tab does for its transport. */
    class BothForms  : public juce::Component,
                       public SelectionManager::ComponentWithSelectionManager
    {
    public:
        // The panel and the bar get the same view state, transport and selection, so they act as
        // two views of one transport. All three are held by reference and have to outlive this
        // component; shutdown() keeps to that by dropping the content before the Edit.
        BothForms (EditViewState& v, TransportControl& t, SelectionManager& s)
            : selection (s), panel (v, t, &s), bar (v, t, &s)
        {
            addAndMakeVisible (panel);
            addAndMakeVisible (bar);
        }

        void resized() override
        {
            // With a 1300 by 320 area the bar takes the bottom 60 rows, 1292 by 52 after the 4
            // pixel margin. That leaves 1300 by 260, of which the panel gets the right half (650
            // wide) less the top 40 rows, so it is 220 high and sits directly above the bar's
            // strip.
            auto area = getLocalBounds();
            bar.setBounds (area.removeFromBottom (60).reduced (4));
            panel.setBounds (area.removeFromRight (area.getWidth() / 2).withTrimmedTop (area.getHeight() - 220));
        }

        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colour (0xff131624)); }
        SelectionManager* getSelectionManager() override    { return &selection; }

        SelectionManager& selection;
        TransportComponent panel;
        TransportBar bar;
    };

    class ViewerApp  : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override        { return "Transport viewer"; }
        const juce::String getApplicationVersion() override     { return "1"; }
        bool moreThanOneInstanceAllowed() override              { return true; }

        void initialise (const juce::String& commandLine) override
        {
            // Text without a leading number parses as 0, so "0" and "abc" both give 1 second while
            // "5" gives 5. An empty command line would also end up as 1, which is why the default
            // has to be applied afterwards.
            auto seconds = juce::jmax (1, commandLine.getIntValue());

            if (commandLine.trim().isEmpty())
                seconds = 60;

            // The instance that was installed before is kept so that shutdown() can put it back;
            // the services object is a member of this class and must not stay registered once the
            // application object is gone.
            previousServices = ApplicationServices::setInstance (&services);
            applyColourScheme (ColourScheme());
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            SelectableUpdateTimer::getInstance();
            DeviceManager::getInstance()->initialise();

            // An unused name is picked because several instances may run at once, and each one
            // deletes its whole folder in shutdown().
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("transport_viewer", {});
            folder.createDirectory();
            auto file = folder.getChildFile ("viewer.fervalineedit");
            file.replaceWithText ("<EDIT><TRACK name=\"Track 1\" mediaId=\"1234/1\"/></EDIT>");
            edit = std::make_unique<Edit> (0, nullptr, 1, ProjectItemID (77, 0x1234), file);
            edit->setTimecodeFormat (TimeDisplayFormat::millisecs);
            services.setActiveEdit (edit.get());
            selection.setEditViewState (&edit->getViewState(), edit.get());

            commands.registerBuiltInCommands();
            content = std::make_unique<BothForms> (edit->getViewState(), edit->getTransport(), selection);
            window = std::make_unique<juce::DocumentWindow> ("Transport viewer", juce::Colours::black, juce::DocumentWindow::allButtons);
            window->setUsingNativeTitleBar (true);
            // The window only points at the content, which the unique_ptr owns. Passing false
            // means the window does not take its size from the content, which has none of its own
            // yet; centreWithSize() below sets the window size and thereby lays out the content.
            window->setContentNonOwned (content.get(), false);
            window->addKeyListener (commands.getKeyMappings());
            window->centreWithSize (1300, 320);
            window->setVisible (true);

            juce::Timer::callAfterDelay (seconds * 1000, [] { quit(); });
        }

        void shutdown() override
        {
            // Teardown runs from the users to what they use: the window points at the content, the
            // content holds references into the Edit, and the services are told to forget the Edit
            // before it is destroyed. The devices are shut down only when no Edit is left.
            window = nullptr;
            content = nullptr;
            services.setActiveEdit (nullptr);
            edit = nullptr;
            DeviceManager::getInstance()->shutdown();
            // JUCE does not own the default look and feel, so the pointer to the member has to be
            // withdrawn while the member still exists.
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            ApplicationServices::setInstance (previousServices);
            folder.deleteRecursively();
        }

        void systemRequestedQuit() override                     { quit(); }

    private:
        HeadlessApplicationServices services;
        ApplicationServices* previousServices = nullptr;
        DarkLookAndFeel lookAndFeel;
        FervalineCommandManager commands;
        juce::File folder;
        std::unique_ptr<Edit> edit;
        SelectionManager selection;
        std::unique_ptr<BothForms> content;
        std::unique_ptr<juce::DocumentWindow> window;
    };
}

START_JUCE_APPLICATION (ViewerApp)
