/*
 * Shows a plug-in's editor in a desktop window that belongs to a PluginWindowState. Moves and
 * resizes are written to the state's rememberedBounds, and the close button asks the state to
 * close the window. The opener builds the window and hands it to a connection object that the
 * state can reach it through.
 */
#include "PluginEditorWindow.h"

using namespace fervaline_engine;

PluginEditorWindow::PluginEditorWindow (PluginWindowState& s, std::unique_ptr<juce::Component> editor)
    : DocumentWindow (s.getWindowTitle(), juce::Colours::darkgrey, DocumentWindow::closeButton),
      state (&s)
{
    setUsingNativeTitleBar (true);
    // The window takes ownership of the editor and fits its own size to it.
    setContentOwned (editor.release(), true);

    const auto remembered = s.rememberedBounds;
    const auto onADisplay = ! remembered.isEmpty()
                              && juce::Desktop::getInstance().getDisplays().getDisplayForRect (remembered) != nullptr
                              && juce::Desktop::getInstance().getDisplays().getTotalBounds (true).intersects (remembered);

    if (onADisplay)
        setTopLeftPosition (remembered.getPosition());
    else
        centreOnMainDisplay();
}

void PluginEditorWindow::closeButtonPressed()
{
    // The state deletes this window: let the click finish first.
    juce::MessageManager::callAsync ([s = state]
    {
        // The message may run after the state has gone, so it is looked up again here. The lambda
        // captures the reference and not the window, which may have gone as well.
        if (auto* windowState = s.get())
        {
            windowState->closedByUser = true;
            windowState->stopTimer();
            windowState->closeWindow();
        }
    });
}

void PluginEditorWindow::moved()
{
    DocumentWindow::moved();
    rememberBounds();
}

void PluginEditorWindow::resized()
{
    // The base class lays out the content; without this call the editor would not follow the
    // window's size.
    DocumentWindow::resized();
    rememberBounds();
}

void PluginEditorWindow::centreOnMainDisplay()
{
    // The user area leaves out task bars and menu bars. A window of 400 x 300 in an area of 1920 x
    // 1040 at the origin goes to 760, 370. Without a display it stays where it is.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setTopLeftPosition (display->userArea.getCentre() - juce::Point<int> (getWidth(), getHeight()) / 2);
}

void PluginEditorWindow::rememberBounds()
{
    // Changes that arrive while the window is off the desktop, or after the state has gone, are
    // not stored.
    if (auto* s = state.get(); s != nullptr && isOnDesktop())
        s->rememberedBounds = getBounds();
}

//==============================================================================
std::unique_ptr<PluginWindowConnection::Master> PluginEditorWindowOpener::createWindow (PluginWindowState& state)
{
    auto editor = state.createEditorComponent();

    // A plug-in that gives no editor gets no window; the caller receives null.
    if (editor == nullptr)
        return {};

    auto window = std::make_unique<PluginEditorWindow> (state, std::move (editor));
    // Taken before the window is moved into the connection, since the unique_ptr is empty after
    // that.
    auto* slave = &window->getSlave();
    return std::make_unique<PluginWindowConnection::Master> (state, nullptr, std::move (window), slave);
}

void PluginEditorWindowOpener::resetWindowPosition (PluginWindowState& state)
{
    // The state may hold a window of another class, which the cast leaves where it is.
    if (state.window != nullptr)
        if (auto* window = dynamic_cast<PluginEditorWindow*> (state.window->getWindow()))
            window->centreOnMainDisplay();
}
