#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace fervaline_engine
{

class Edit;
class PluginWindowState;

//==============================================================================
/**
    The pair through which a plug-in's window state and its editor window talk: the state shows,
    hides, raises and asks its window through the Master; the window reads and sets its state's
    lock through its Slave. Message thread only.
*/
struct PluginWindowConnection
{
    struct Slave;

    /** The window state's half; owns the window and deletes it before itself. */
    class Master
    {
    public:
        /** The window code makes it when it opens a window; a window with a Slave is linked to it. */
        Master (PluginWindowState&, Edit*, std::unique_ptr<juce::Component> window, Slave*);
        ~Master();

        bool isShowing() const;         // false without a window
        bool isVisible() const;         // true without a window (nothing there to close)
        void setVisible (bool);
        void hide();
        void toFront();

        PluginWindowState& getState() const noexcept        { return state; }
        Edit* getEdit() const noexcept                      { return edit; }
        juce::Component* getWindow() const noexcept         { return window.get(); }

    private:
        PluginWindowState& state;
        Edit* edit = nullptr;
        Slave* slave = nullptr;
        std::unique_ptr<juce::Component> window;

        JUCE_DECLARE_NON_COPYABLE (Master)
    };

    /** The window's half, a member of the editor window. */
    struct Slave
    {
        explicit Slave (juce::Component& w)  : window (&w) {}

        bool isWindowLocked() const;    // false without a master
        void setWindowLocked (bool);

        juce::Component* window = nullptr;
        Master* master = nullptr;
    };
};

} // namespace fervaline_engine
