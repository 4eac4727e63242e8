/*
 * Hosts a plug-in's editor in a desktop window, with title bar buttons for a snapshot and, where
 * the plug-in takes one, its side-chain. VSTWindowOpener sends rack states to the rack editor and
 * others to createVSTPluginConnection(), which builds the editor, wraps it in a VSTWindow and
 * returns the connection that takes the window over. The window and its PluginWindowState share
 * the remembered bounds: the state supplies the position on opening, and later moves and resizes
 * are written back. The state can go before the window does, so methods fetch it, and the plug-in
 * through it, afresh and test for null.
 */
#include "VSTWindow.h"
#include "ModalCallback.h"
#include "PluginLibrary.h"
#include "SidechainEditor.h"
#include "../ColourVariables.h"
#include "../NativeWindowSnapshot.h"
#include "../TimedFunctionCaller.h"
#include "../PredefinedGraphics.h"
#include "../rack/RackEditorWindow.h"
#include "../rack/RackFilterEditor.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

using namespace fervaline_engine;

//==============================================================================
/** Holds the editor and takes its size, so that the window (sized to fit) follows it. */
class VSTWindow::ContentComp  : public juce::Component
{
public:
    explicit ContentComp (std::unique_ptr<juce::Component> e)  : editor (std::move (e))
    {
        if (editor != nullptr)
        {
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
        }

        // Runs with or without an editor, so the window never starts with content smaller than 8 x
        // 8.
        setSize (juce::jmax (8, getWidth()), juce::jmax (8, getHeight()));
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (editor->getWidth(), editor->getHeight());
    }

    std::unique_ptr<juce::Component> editor;
};

namespace
{
    /** A camera: body with a lens cut out, and the viewfinder's bump. */
    juce::Path makeSnapshotIcon()
    {
        juce::Path p;
        p.addRoundedRectangle (0.0f, 0.2f, 1.0f, 0.7f, 0.1f);
        p.addRectangle (0.3f, 0.08f, 0.35f, 0.14f);
        p.addEllipse (0.3f, 0.33f, 0.4f, 0.4f);
        // Even-odd filling leaves an area covered twice empty, which is what cuts the lens out of
        // the body.
        p.setUsingNonZeroWinding (false);
        return p;
    }
}

//==============================================================================
juce::Point<int> VSTWindow::choosePosition (PluginWindowState& s)
{
    // This runs while the base class's arguments are being worked out, before any member of the
    // window exists, so it may use only the state passed in. Bounds that are off screen are
    // replaced in the state itself.
    if (! isOnScreen (s.rememberedBounds))
        pickDefaultWindowBounds (s);

    return s.rememberedBounds.getPosition();
}

VSTWindow::VSTWindow (PluginWindowState& s, std::unique_ptr<juce::Component> editor)
    : PluginWindowBase (s.getWindowTitle(), 100, 50, new ContentComp (std::move (editor)), juce::Colours::black,
                        choosePosition (s)),
      state (&s)
{
    FERVALINE_CRASH_TRACER

    if (auto* plugin = getPlugin())
    {
        // A module running in the hosting child has its own window, which must not hide behind ours.
        auto* wrapper = plugin->getInstanceWrapper();
        setAlwaysOnTop (wrapper != nullptr && wrapper->getLocalInstance() == nullptr);
    }

    const auto* plugin = getPlugin();
    const bool resizable = plugin != nullptr
                            && shouldBeResizable (plugin->getPluginDescription().pluginFormatName, plugin->getVendor());
    // The second argument turns off the corner resizer, so a resizable window is dragged by the
    // frame that getBorderThickness() gives it.
    setResizable (resizable, false);

    snapshotButton.setShape (makeSnapshotIcon(), false, true, false);
    snapshotButton.setWantsKeyboardFocus (false);
    snapshotButton.addListener (this);
    // The call is qualified because ResizableWindow hides addAndMakeVisible() with its own
    // version, meant to catch children added to the window instead of to its content.
    Component::addAndMakeVisible (snapshotButton);

    if (plugin != nullptr && plugin->acceptsSidechain())
    {
        sidechainSourceButton = std::make_unique<StandardButton> (juce::String(), StandardButton::plainButton, juce::String());
        auto icon = PredefinedGraphics::getInstance().rackConnectorShape;
        sidechainEditorButton = std::make_unique<StandardButton> (icon, StandardButton::plainButton, juce::String(), 0.7f);

        for (auto* b : { sidechainSourceButton.get(), sidechainEditorButton.get() })
        {
            b->setWantsKeyboardFocus (false);
            b->addListener (this);
            Component::addAndMakeVisible (*b);
        }

        updateSidechainButton();
        // JUCE ties a listener to the ValueTree object it was added to, not to the data behind it.
        // The tree is therefore kept as a member, and the destructor removes the listener from
        // that same object.
        listenedState = plugin->state;
        listenedState.addListener (this);
        // The side-chain buttons have only just been made, so this layout gives them their first
        // bounds.
        resized();
    }

    updateLockButton();
    getActiveWindows().add (this);
    show();
    lookAndFeelChanged();

    // The safe pointer turns the callback into a no-op if the window has been closed before it
    // runs.
    new TimedFunctionCaller ([w = juce::Component::SafePointer<VSTWindow> (this)]
    {
        if (w != nullptr)
            w->createThumbnailIfMissing();
    }, this);

    // rememberBounds() stores nothing while this flag is false, so the moves and resizes of
    // construction can't overwrite the user's remembered bounds. The call after it makes the first
    // record.
    placed = true;
    rememberBounds();
}

VSTWindow::~VSTWindow()
{
    FERVALINE_CRASH_TRACER
    removeFromActiveWindows (this);
    listenedState.removeListener (this);
    // The content, and the editor in it, is dropped here while the window's members are still
    // alive, not later in the base class's destructor.
    clearContentComponent();
}

VSTPlugin* VSTWindow::getPlugin() const
{
    // Gives null when the state is gone or is not that of a VST plug-in, so callers test the
    // result.
    if (auto* vstState = dynamic_cast<VSTPlugin::WindowState*> (state.get()))
        return &vstState->owner;

    return nullptr;
}

juce::Component* VSTWindow::getEditor() const
{
    if (auto* content = dynamic_cast<ContentComp*> (getContentComponent()))
        return content->editor.get();

    return nullptr;
}

juce::String VSTWindow::getWindowTitle() const
{
    auto* s = state.get();

    if (s == nullptr)
        return getName();

    const auto pluginName = s->getWindowTitle();
    juce::String owner;

    if (auto* plugin = getPlugin())
    {
        // The first owner found wins, in the order rack, clip, track. A plug-in "Reverb" on a
        // track "Drums" gives "Drums: Reverb"; with no owner or an unnamed one the plug-in's name
        // stands alone.
        if (auto* rack = plugin->findOwnerRackType())
            owner = rack->name.get();
        else if (auto* clip = plugin->getOwnerClip())
            owner = clip->getName();
        else if (auto* track = plugin->getEdit().findTrackFor (plugin))
            owner = track->getName();
    }

    return owner.isNotEmpty() ? owner + ": " + pluginName : pluginName;
}

bool VSTWindow::shouldBeResizable (const juce::String& formatName, const juce::String& vendor)
{
    // Both tests must pass: the format has to match exactly, while the vendor text may appear
    // anywhere in the name and in any case.
    return formatName == "VST3" && vendor.containsIgnoreCase ("Celemony");
}

void VSTWindow::userTriedToCloseWindow()
{
    FERVALINE_CRASH_TRACER

    // The state deletes this window: let the click or key finish first.
    juce::MessageManager::callAsync ([s = state]
    {
        if (auto* windowState = s.get())
        {
            // By the time this runs the window may already be closed or hidden; then neither the
            // flag nor the timer is touched.
            if (windowState->window == nullptr || ! windowState->window->isVisible())
                return;

            // Set before closing, so that whatever closeWindow() triggers already sees that the
            // user asked for it.
            windowState->closedByUser = true;
            windowState->closeWindow();
            windowState->stopTimer();
        }
    });
}

bool VSTWindow::isOnScreen (juce::Rectangle<int> bounds)
{
    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
        return false;

    // The title bar's strip and the middle third must be on some display.
    auto core = bounds.withTrimmedTop (juce::jmin (40, bounds.getHeight()));
    // Bounds of 600 x 500 at (100, 100) leave x 300 to 500 and y 140 to 600 to be tested.
    core = core.reduced (core.getWidth() / 3, 0);

    juce::RectangleList<int> userAreas;

    for (auto& display : juce::Desktop::getInstance().getDisplays().displays)
        userAreas.addWithoutMerging (display.userArea);

    // The whole tested part must be covered, but neighbouring displays may cover it between them.
    return userAreas.containsRectangle (core);
}

void VSTWindow::pickDefaultWindowBounds (PluginWindowState& s)
{
    // Callers use only the position from here; the window's size comes from its editor. The
    // position (100, 100) holds when nothing has the focus. With the focus in a window at (200,
    // 150) it becomes (280, 230).
    s.rememberedBounds = { 100, 100, 600, 500 };

    // Beside the window the user was working in.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        s.rememberedBounds.setPosition (focused->getTopLevelComponent()->getPosition() + juce::Point<int> (80, 80));
}

void VSTWindow::moveToDefaultPosition()
{
    if (auto* s = state.get())
    {
        pickDefaultWindowBounds (*s);
        // If this moves the window, moved() then stores its real bounds over the default size.
        setTopLeftPosition (s->rememberedBounds.getPosition());
    }
}

void VSTWindow::moved()
{
    PluginWindowBase::moved();
    rememberBounds();
}

void VSTWindow::resized()
{
    PluginWindowBase::resized();
    // In a title bar 400 wide the button's strip is 324 to 364, and the inset of 6 leaves 330 to
    // 358.
    snapshotButton.setBounds (getTitleBarArea().withTrimmedRight (36).removeFromRight (40).reduced (6));

    // These buttons exist only for a plug-in that accepts a side-chain, and not before the
    // constructor has made them.
    if (sidechainSourceButton != nullptr)
    {
        auto area = getTitleBarArea().withTrimmedLeft (30);
        sidechainSourceButton->setBounds (area.removeFromLeft (150).reduced (0, 4));
        sidechainEditorButton->setBounds (area.removeFromLeft (getTitleBarHeight() - 4).reduced (0, 4));
    }

    rememberBounds();
}

void VSTWindow::buttonClicked (juce::Button* b)
{
    auto* plugin = getPlugin();

    if (b == &snapshotButton)
    {
        saveThumbnailSnapshot();
    }
    else if (plugin != nullptr && b == sidechainSourceButton.get())
    {
        juce::PopupMenu menu;
        // Ids start at 1 because a popup menu reports 0 when it is dismissed;
        // sidechainSourceChosen() subtracts the 1 again.
        int id = 0;

        for (auto& name : plugin->getSidechainSourceNames (true))
            menu.addItem (++id, name);

        showPopupMenuAsync (menu, new ModalCallback (this, [this] (int result) { sidechainSourceChosen (result); }));
    }
    else if (plugin != nullptr && b == sidechainEditorButton.get())
    {
        showSidechainEditor (*plugin, *b);
    }
    else
    {
        PluginWindowBase::buttonClicked (b);
    }
}

void VSTWindow::lookAndFeelChanged()
{
    PluginWindowBase::lookAndFeelChanged();

    const auto normal = contrastingTextColour (background, 0.8f);
    snapshotButton.setColours (normal, normal.brighter (0.4f), normal.brighter (0.4f));
}

juce::String VSTWindow::saveThumbnailSnapshot()
{
    auto* plugin = getPlugin();
    auto* peer = getPeer();

    // The snapshot needs a native window, so without a peer nothing is saved and the result is
    // empty.
    if (plugin == nullptr || peer == nullptr)
        return {};

    // The scale is that of the display under the window's top-left corner, or 1 when no display is
    // found.
    float scale = 1.0f;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (getScreenPosition()))
        scale = (float) display->scale;

    juce::Image image;
    snapshotNativeWindow (true, image, peer->getNativeHandle(), scale);
    return PluginLibrary::saveThumbnail (plugin->getPluginDescription(), image);
}

void VSTWindow::createThumbnailIfMissing()
{
    if (auto* plugin = getPlugin())
        if (! PluginLibrary::getThumbnail (plugin->getPluginDescription()).existsAsFile())
            saveThumbnailSnapshot();
}

void VSTWindow::sidechainSourceChosen (int result)
{
    auto* plugin = getPlugin();

    // 0 means the menu was dismissed. Result 3 takes index 2 of the freshly read names, and an
    // index past the end of a StringArray gives an empty string.
    if (result < 1 || plugin == nullptr)
        return;

    // The tracks may have changed while the menu was open: a vanished line clears the source.
    plugin->setSidechainSourceByName (plugin->getSidechainSourceNames (true)[result - 1]);
    updateSidechainButton();
}

void VSTWindow::updateSidechainButton()
{
    auto* plugin = getPlugin();

    if (sidechainSourceButton == nullptr || plugin == nullptr)
        return;

    auto name = plugin->getSidechainSourceName();

    if (name.isEmpty())
        name = TRANS ("<none>");

    sidechainSourceButton->setButtonText (TRANS ("Sidechain") + ": " + name + "<p>");
    sidechainSourceButton->repaint();
}

void VSTWindow::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener also hears changes in child trees, hence the comparison with the
    // plug-in's own tree. Changes made outside this window, by undo for instance, reach the
    // button's text this way.
    if (tree == listenedState && property == IDs::sidechainSourceID)
        updateSidechainButton();
}

void VSTWindow::visibilityChanged()
{
    PluginWindowBase::visibilityChanged();

    // Showing the window moves the keyboard focus into the editor; createVSTPluginConnection()
    // gives it back afterwards to the component that had it.
    if (isVisible())
        if (auto* editor = getEditor())
            editor->grabKeyboardFocus();
}

juce::BorderSize<int> VSTWindow::getBorderThickness()
{
    if (isUsingNativeTitleBar() || isKioskMode())
        return {};

    // A fixed-size editor has no frame to drag.
    return isResizable() && ! isFullScreen() ? juce::BorderSize<int> (4) : juce::BorderSize<int>();
}

juce::BorderSize<int> VSTWindow::getContentComponentBorder()
{
    auto border = PluginWindowBase::getContentComponentBorder();
    // The sides and bottom get 5 more than the base class asks for and the top stays as it is.
    // BorderSize takes its values in the order top, left, bottom, right.
    return { border.getTop(), border.getLeft() + 5, border.getBottom() + 5, border.getRight() + 5 };
}

void VSTWindow::rememberBounds()
{
    // Bounds count only once the window is placed and on the desktop, where they are screen
    // coordinates that isOnScreen() can check at the next opening.
    if (auto* s = state.get(); s != nullptr && placed && isOnDesktop())
        s->rememberedBounds = getBounds();
}

//==============================================================================
namespace
{
    /** Modal while an editor is being built: clicks and keys meant for other windows go nowhere
        (no alert sound, nothing raised). */
    struct Blocker  : public juce::Component
    {
        Blocker()
        {
            // False keeps the blocker from taking the keyboard focus as it becomes modal.
            if (! isCurrentlyModal())
                enterModalState (false);
        }

        ~Blocker() override
        {
            if (isCurrentlyModal())
                exitModalState (0);
        }

        void inputAttemptWhenModal() override {}
    };
}

std::unique_ptr<PluginWindowConnection::Master> createVSTPluginConnection (PluginWindowState& state)
{
    FERVALINE_CRASH_TRACER

    auto* plugin = dynamic_cast<VSTPlugin::WindowState*> (&state);
    std::unique_ptr<VSTWindow> window;

    // Opening a window must not take the keyboard from where the user was typing.
    juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());
    const auto started = juce::Time::getMillisecondCounter();

    {
        // The braces end the modal state as soon as the window is built, or on the early return,
        // and so before the focus is given back.
        Blocker blocker;
        // The state is asked first and the rack editor is the fallback; if both give null, the
        // caller gets no connection.
        auto editor = state.createEditorComponent();

        if (editor == nullptr)
            editor = RackEditorClasses::createRackEditorComponent (state);

        if (editor == nullptr)
            return {};      // no instance: nothing to show

        window = std::make_unique<VSTWindow> (state, std::move (editor));
    }

    // The time covers building both the editor and the window. The counter is unsigned, so the
    // difference stays right even if it wraps in between.
    if (const auto took = (int) (juce::Time::getMillisecondCounter() - started); took > editorBuildWarningMs)
        logError ("the editor of \"" + state.getWindowTitle() + "\" took " + juce::String (took) + " ms to open");

    // The component may have been deleted while the editor was being built, which the safe pointer
    // shows as null.
    if (focused != nullptr)
        focused->grabKeyboardFocus();

    // Stays null for a state that is neither a VST plug-in's nor a rack's.
    Edit* edit = plugin != nullptr ? &plugin->owner.getEdit() : nullptr;

    if (auto* rack = dynamic_cast<RackFilterType::WindowState*> (&state))
        edit = &rack->rack.edit;

    // Taken before the move below, after which the local pointer is null.
    auto* slave = &window->getWindowConnection();
    auto master = std::make_unique<PluginWindowConnection::Master> (state, edit, std::move (window), slave);

    // The constructor updated this button before the master connection existed, so it is brought
    // up to date again.
    if (auto* w = dynamic_cast<PluginWindowBase*> (master->getWindow()))
        w->updateLockButton();

    return master;
}

//==============================================================================
std::unique_ptr<PluginWindowConnection::Master> VSTWindowOpener::createWindow (PluginWindowState& state)
{
    // Rack states are picked out first, because the function below would put them in a plain
    // VSTWindow.
    if (auto* rack = dynamic_cast<RackFilterType::WindowState*> (&state))
        return RackEditorClasses::RackEditorWindow::create (*rack);

    return createVSTPluginConnection (state);
}

void VSTWindowOpener::resetWindowPosition (PluginWindowState& state)
{
    // A closed window, or one of another class, is left as it is, and so are its remembered
    // bounds.
    if (state.window != nullptr)
        if (auto* window = dynamic_cast<VSTWindow*> (state.window->getWindow()))
            window->moveToDefaultPosition();
}
