#include "PluginEditorWindow.h"

using namespace fervaline_engine;

PluginEditorWindow::PluginEditorWindow (PluginWindowState& s, std::unique_ptr<juce::Component> editor)
    : DocumentWindow (s.getWindowTitle(), juce::Colours::darkgrey, DocumentWindow::closeButton),
      state (&s)
{
    // Taken before the content sizes the window: until it is placed, its bounds are not the user's.
    placeAt = chooseWindowPosition (s.rememberedBounds);

    // Our own title bar: the close button sits at its left, as in the other plug-in windows.
    setUsingNativeTitleBar (false);
    setTitleBarButtonsRequired (DocumentWindow::closeButton, true);
    setContentOwned (editor.release(), true);

    setTopLeftPosition (placeAt);
    placed = true;
    rememberBounds();
}

bool PluginEditorWindow::isOnScreen (juce::Rectangle<int> bounds)
{
    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
        return false;

    // The title bar's strip and the middle third must be on some display.
    auto core = bounds.withTrimmedTop (juce::jmin (40, bounds.getHeight()));
    core = core.reduced (core.getWidth() / 3, 0);

    juce::RectangleList<int> userAreas;

    for (auto& display : juce::Desktop::getInstance().getDisplays().displays)
        userAreas.addWithoutMerging (display.userArea);

    return userAreas.containsRectangle (core);
}

juce::Point<int> PluginEditorWindow::chooseWindowPosition (juce::Rectangle<int> remembered)
{
    if (isOnScreen (remembered))
        return remembered.getPosition();

    // Beside the window the user was working in, else near the top left.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        return focused->getTopLevelComponent()->getPosition() + juce::Point<int> (80, 80);

    return { 100, 100 };
}

void PluginEditorWindow::closeButtonPressed()
{
    // The state deletes this window: let the click finish first.
    juce::MessageManager::callAsync ([s = state]
    {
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
    DocumentWindow::resized();
    rememberBounds();
}

void PluginEditorWindow::moveToDefaultPosition()
{
    placeAt = chooseWindowPosition ({});
    setTopLeftPosition (placeAt);
}

void PluginEditorWindow::rememberBounds()
{
    if (auto* s = state.get(); s != nullptr && placed && isOnDesktop())
        s->rememberedBounds = getBounds();
}

//==============================================================================
std::unique_ptr<PluginWindowConnection::Master> PluginEditorWindowOpener::createWindow (PluginWindowState& state)
{
    auto editor = state.createEditorComponent();

    if (editor == nullptr)
        return {};

    auto window = std::make_unique<PluginEditorWindow> (state, std::move (editor));
    auto* slave = &window->getSlave();
    return std::make_unique<PluginWindowConnection::Master> (state, nullptr, std::move (window), slave);
}

void PluginEditorWindowOpener::resetWindowPosition (PluginWindowState& state)
{
    if (state.window != nullptr)
        if (auto* window = dynamic_cast<PluginEditorWindow*> (state.window->getWindow()))
            window->moveToDefaultPosition();
}
