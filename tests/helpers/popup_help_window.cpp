// A main window with one control whose tooltip carries the help id "clipdraggerbar", for the
// pop-up help's check under a real X server. A poller stands in for the main window's rollover
// help display: it hands the help id of the control under the mouse to the pop-up help, as that
// display does. Standard output reports each bubble as it comes and goes:
//   "bubble shown after <ms> ms at <x> <y> <w> <h>" (screen coordinates), "bubble gone".

#include "ui/ColourScheme.h"
#include "ui/PopupHelp.h"
#include "ui/StandardButton.h"
#include "ui/mainwindow/MainWindow.h"

#include <iostream>

namespace
{
    class HoverPoller  : private juce::Timer
    {
    public:
        HoverPoller()   { startTimer (20); }

    private:
        juce::Component* lastComponent = nullptr;
        juce::uint32 requestTime = 0;
        bool wasShown = false;

        void timerCallback() override
        {
            auto* help = PopupHelp::getInstance();

            if (help == nullptr)
                return;

            auto* component = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

            if (component != lastComponent)
            {
                lastComponent = component;
                auto* client = dynamic_cast<juce::TooltipClient*> (component);
                help->showHelpFor (PopupHelp::getHelpIdFromTooltip (client != nullptr ? client->getTooltip() : juce::String()),
                                   component, false);
                requestTime = juce::Time::getMillisecondCounter();
            }

            auto* bubble = help->getBubble();
            const bool shown = bubble != nullptr && bubble->isShowing();

            if (shown == wasShown)
                return;

            wasShown = shown;

            if (shown)
            {
                auto area = bubble->getScreenBounds();
                std::cout << "bubble shown after " << (juce::Time::getMillisecondCounter() - requestTime) << " ms at "
                          << area.getX() << " " << area.getY() << " " << area.getWidth() << " " << area.getHeight() << std::endl;
            }
            else
            {
                std::cout << "bubble gone" << std::endl;
            }
        }
    };

    class PopupHelpWindowApp  : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override        { return "Popup help check"; }
        const juce::String getApplicationVersion() override     { return "1"; }

        void initialise (const juce::String&) override
        {
            applyColourScheme (ColourScheme());
            window = std::make_unique<MainWindow> ("Popup help check");

            auto* content = window->getContentComponent();
            handle = std::make_unique<StandardButton> ("Handle", StandardButton::plainButton, "Clip handle bar$clipdraggerbar");
            content->addAndMakeVisible (*handle);
            handle->setBounds (200, 150, 160, 24);

            poller = std::make_unique<HoverPoller>();
        }

        void shutdown() override
        {
            poller = nullptr;
            PopupHelp::deleteInstance();
            handle = nullptr;
            window = nullptr;
        }

    private:
        std::unique_ptr<MainWindow> window;
        std::unique_ptr<StandardButton> handle;
        std::unique_ptr<HoverPoller> poller;
    };
}

START_JUCE_APPLICATION (PopupHelpWindowApp)
