#include "DraggableTabBar.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "WindowManager.h"
#include "NewTabButton.h"
#include "TabBase.h"
#include "TabDrag.h"
#include "TabCloseButton.h"
#include "EditTab.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>

namespace
{
    constexpr int markerHalfWidth = 20;
    constexpr int fadeMs = 100;

    bool isAnyTabDragUnderWay()
    {
        if (auto* manager = WindowManager::getInstance())
            for (auto* window : manager->getWindows())
                if (window->isDragAndDropActive())
                    return true;

        return DragProxyButton::getNumLive() > 0;
    }
}

//==============================================================================
DraggableTabBar::DraggableTabBar (MainWindowContent& o)
    : juce::TabbedButtonBar (juce::TabbedButtonBar::TabsAtTop), owner (o)
{
    setOpaque (false);
    newTabButton = std::make_unique<NewTabButton> (*this);
    addAndMakeVisible (*newTabButton);
    newTabButton->setBounds ({});
    addMouseListener (&hoverWatcher, true);
}

DraggableTabBar::~DraggableTabBar()
{
    removeMouseListener (&hoverWatcher);
    cancelPendingUpdate();
    clearTabs();
}

int DraggableTabBar::indexForX (int x) const
{
    for (int i = 0; i < getNumTabs(); ++i)
        if (auto* b = getTabButton (i))
            if (b->getBounds().getCentreX() > x)
                return i;

    return getNumTabs();
}

void DraggableTabBar::queueButtonRemoval (int index)
{
    pendingRemovals.add (index);
    triggerAsyncUpdate();
}

void DraggableTabBar::handleAsyncUpdate()
{
    auto previousCurrent = getCurrentTabIndex();
    auto removals = pendingRemovals;
    pendingRemovals.clear();

    // Highest first, so that the indexes still name the buttons they named when queued.
    removals.sort();

    for (int i = removals.size(); --i >= 0;)
        if (juce::isPositiveAndBelow (removals.getUnchecked (i), getNumTabs()))
            removeTab (removals.getUnchecked (i));

    juce::WeakReference<DraggableTabBar> safeThis (this);

    if (getNumTabs() == 0)
    {
        if (auto* manager = WindowManager::getInstance())
            manager->removeWindow (owner.getOwner());    // deletes this bar

        return;
    }

    if (safeThis == nullptr)
        return;

    if (getCurrentTabIndex() < 0)
        setCurrentTabIndex (juce::jlimit (0, getNumTabs() - 1, previousCurrent));

    owner.refreshTabButtons();
    positionNewTabButton();
}

void DraggableTabBar::positionNewTabButton()
{
    if (getNumTabs() == 0 || newTabButton == nullptr)
        return;

    auto* last = getTabButton (getNumTabs() - 1);
    auto l = last != nullptr ? last->getBounds() : juce::Rectangle<int>();

    if (l.isEmpty())
    {
        newTabButton->setBounds ({});
        return;
    }

    auto overlap = getLookAndFeel().getTabButtonOverlap (l.getHeight());
    auto size = juce::roundToInt (getHeight() * 0.6);
    auto x = l.getX() + l.getWidth() - overlap / 2;
    placeNewTabButton ({ x, l.getY() + (l.getHeight() - size) / 2 + 1, juce::jmin (30, getWidth() - x), size });
}

void DraggableTabBar::placeNewTabButton (juce::Rectangle<int> bounds)
{
    // A fade under way would put the button back where it was when the fade began.
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (animator.isAnimating (newTabButton.get()))
        animator.animateComponent (newTabButton.get(), bounds, newTabButtonAlpha, fadeMs, false, 1.5, 0.5);
    else
        newTabButton->setBounds (bounds);
}

void DraggableTabBar::fadeNewTabButton (bool in)
{
    newTabButtonAlpha = in ? 1.0f : 0.0f;
    juce::Desktop::getInstance().getAnimator().animateComponent (newTabButton.get(), newTabButton->getBounds(),
                                                                 newTabButtonAlpha, fadeMs, false, 1.5, 0.5);
}

void DraggableTabBar::updateRendererGuard()
{
    auto* current = owner.getCurrentTab();
    auto wanted = (current != nullptr && current == owner.getMarketplaceTab())
               || (getNumTabs() == 1 && isMouseOverOrDragging (true));

    if (wanted && ! keptOffOpenGL)
        owner.getOwner().setCurrentRenderingEngineIndex (0);

    keptOffOpenGL = wanted;
}

int DraggableTabBar::getDropMarkerX() const
{
    if (auto* b = getTabButton (dropInsertIndex))
        return b->getX();

    if (auto* last = getTabButton (getNumTabs() - 1))
        return last->getRight();

    return 0;
}

TabDragInfo* DraggableTabBar::getTabDragInfo (const juce::var& description)
{
    return dynamic_cast<TabDragInfo*> (description.getObject());
}

juce::var DraggableTabBar::getTabDragDescription (const SourceDetails& details)
{
    if (auto* info = getTabDragInfo (details.description))
        return info->getDescription();

    return {};
}

//==============================================================================
bool DraggableTabBar::hitTest (int x, int y)
{
    if (newTabButton != nullptr && ! newTabButton->getBounds().isEmpty())
    {
        if (x < newTabButton->getRight())
            return true;
    }
    else
    {
        for (int i = getNumTabs(); --i >= 0;)
            if (auto* b = getTabButton (i); b != nullptr && ! b->getBounds().isEmpty())
            {
                if (x < b->getRight())
                    return true;

                break;
            }
    }

    // The empty strip is the window's, but during a drag both bars take drops.
    juce::ignoreUnused (y);
    return isAnyTabDragUnderWay();
}

void DraggableTabBar::paintOverChildren (juce::Graphics& g)
{
    if (! showDropMarker)
        return;

    auto x = (float) getDropMarkerX();
    auto centre = yellow.withAlpha (0.75f);
    juce::ColourGradient gradient (juce::Colours::white.withAlpha (0.0f), x - markerHalfWidth, 0.0f,
                                   juce::Colours::white.withAlpha (0.0f), x + markerHalfWidth, 0.0f, false);
    gradient.addColour (0.5, centre);
    g.setGradientFill (gradient);
    g.fillRect (juce::Rectangle<float> (x - markerHalfWidth, 0.0f, 2.0f * markerHalfWidth, (float) getHeight()));
}

void DraggableTabBar::resized()
{
    juce::TabbedButtonBar::resized();
    positionNewTabButton();
}

void DraggableTabBar::childrenChanged()
{
    juce::TabbedButtonBar::childrenChanged();
    positionNewTabButton();
}

void DraggableTabBar::childBoundsChanged (juce::Component* child)
{
    juce::TabbedButtonBar::childBoundsChanged (child);

    if (child != newTabButton.get())
        positionNewTabButton();
}

void DraggableTabBar::lookAndFeelChanged()
{
    juce::TabbedButtonBar::lookAndFeelChanged();
    positionNewTabButton();
}

void DraggableTabBar::currentTabChanged (int, const juce::String&)
{
    updateRendererGuard();
}

juce::TabBarButton* DraggableTabBar::createTabButton (const juce::String& name, int)
{
    return new DraggableTabButton (name, *this, owner);
}

//==============================================================================
bool DraggableTabBar::isInterestedInDragSource (const SourceDetails& details)
{
    return getTabDragInfo (details.description) != nullptr;
}

void DraggableTabBar::itemDragEnter (const SourceDetails& details)
{
    auto* info = getTabDragInfo (details.description);

    if (info == nullptr)
        return;

    // The x is the content's tab bar's: over the empty strip it lies past the last tab.
    auto& tabs = owner.getTabBar();
    auto x = tabs.getLocalPoint (this, details.localPosition).x;
    info->setTarget (&owner, x);
    dropInsertIndex = indexForX (details.localPosition.x);
    showDropMarker = true;
    repaint();
}

void DraggableTabBar::itemDragMove (const SourceDetails& details)
{
    itemDragEnter (details);
}

void DraggableTabBar::itemDragExit (const SourceDetails& details)
{
    clearDropMarker (details);
}

void DraggableTabBar::itemDropped (const SourceDetails& details)
{
    juce::WeakReference<DraggableTabBar> safeThis (this);
    TabDragInfo::Ptr info (getTabDragInfo (details.description));

    if (info != nullptr)
        info->endDrag();

    if (safeThis != nullptr)
        clearDropMarker (details);
}

void DraggableTabBar::clearDropMarker (const SourceDetails& details)
{
    if (auto* info = getTabDragInfo (details.description))
        if (info->getTargetContent() == &owner)
            info->setTarget (nullptr, -1);

    dropInsertIndex = -1;
    showDropMarker = false;
    repaint();
}

//==============================================================================
class DraggableTabButton::NameEditor  : public juce::Component,
                                        private juce::TextEditor::Listener
{
public:
    NameEditor (DraggableTabButton& b, fervaline_engine::Edit& e)
        : button (b), edit (e)
    {
        editor.setFont (juce::Font (16.8f));
        editor.setText (e.getName(), false);
        editor.addListener (this);
        addAndMakeVisible (editor);
    }

    void resized() override
    {
        editor.setBounds (getLocalBounds().reduced (10, 0).withTrimmedTop (4));
    }

    void inputAttemptWhenModal() override       { commit(); }
    juce::TextEditor& getEditor() noexcept      { return editor; }

private:
    DraggableTabButton& button;
    fervaline_engine::Edit& edit;
    juce::TextEditor editor;

    void commit()
    {
        auto text = editor.getText();

        if (text != edit.getName())
            if (auto item = edit.findProjectItem())
                item->setName (text, fervaline_engine::ProjectItem::renameAsUserSettingSays);

        button.deleteNameEditorSoon();
    }

    void textEditorReturnKeyPressed (juce::TextEditor&) override    { commit(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override    { button.deleteNameEditorSoon(); }
    void textEditorFocusLost (juce::TextEditor&) override           { button.deleteNameEditorSoon(); }
};

//==============================================================================
DraggableTabButton::DraggableTabButton (const juce::String& name, DraggableTabBar& b, MainWindowContent& c)
    : juce::TabBarButton (name, b), bar (b), content (c)
{
    setWantsKeyboardFocus (false);
    setTooltip (TRANS ("Drag this tab to un-dock it and create a new window"));
}

DraggableTabButton::~DraggableTabButton()
{
    cancelPendingUpdate();
    nameEditor = nullptr;
    deleteProxy();
}

bool DraggableTabButton::isDetached() const
{
    return proxy != nullptr && proxy->getDragInfo() != nullptr && proxy->getDragInfo()->holdsTab();
}

void DraggableTabButton::deleteProxy()
{
    // The proxy's end can delete this button's window (and so this button).
    auto old = std::move (proxy);
    juce::WeakReference<DraggableTabButton> safeThis (this);
    setWantsKeyboardFocus (false);
    old = nullptr;

    if (safeThis != nullptr && draggedTab != nullptr && ! isDetached())
    {
        if (auto* tab = draggedTab.getComponent())
            tab->tabDragEnded();

        draggedTab = nullptr;
    }
}

void DraggableTabButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isMiddleButtonDown() && dynamic_cast<TabCloseButton*> (getExtraComponent()) != nullptr)
        triggerAsyncUpdate();

    juce::TabBarButton::mouseDown (e);
    boundsAtMouseDown = getBounds();
    dragging = false;
}

void DraggableTabButton::handleAsyncUpdate()
{
    if (auto* close = dynamic_cast<TabCloseButton*> (getExtraComponent()))
        close->triggerClick();
}

void DraggableTabButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::TabBarButton::mouseDrag (e);

    if (e.mods.isMiddleButtonDown())
        return;

    if (! dragging)
    {
        if (e.getDistanceFromDragStart() <= dragThreshold)
            return;

        dragging = true;
        fadeNewTabButton (false);
    }

    if (proxy == nullptr)
    {
        proxy = std::make_unique<DragProxyButton> (*this);

        // For Escape while the drag lasts.
        setWantsKeyboardFocus (true);
        grabKeyboardFocus();
    }

    auto proxyInBar = bar.getLocalArea (nullptr, proxy->getBounds());
    auto outside = std::abs (e.getDistanceFromDragStartY()) > dragOutDistance
                || ! bar.getLocalBounds().contains (proxyInBar);

    if (bar.getNumTabs() == 1 || outside)
        startDragOut (e);
    else if (e.getDistanceFromDragStart() > 0)
        moveAlongBar (e.getDistanceFromDragStartX());

    if (proxy != nullptr)
        proxy->followDrag (e.getOffsetFromDragStart());
}

void DraggableTabButton::startDragOut (const juce::MouseEvent& e)
{
    if (proxy == nullptr || proxy->getDragInfo() != nullptr)
        return;

    auto index = getIndex();
    auto wasOnlyTab = bar.getNumTabs() == 1;

    if (draggedTab == nullptr)
        if (auto* tab = content.getTabs()[content.tabIndexForButton (index)])
        {
            draggedTab = tab;
            tab->tabDragStarted();
        }

    if (! proxy->startTabDrag (content, index))
        return;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        // Only a real mouse drag can carry a container's drag; the proxy ends the tab drag itself.
        auto* source = juce::Desktop::getInstance().getDraggingMouseSource (0);

        if (source != nullptr && source->isDragging())
        {
            juce::Image blank (juce::Image::ARGB, 1, 1, true);
            auto offset = -e.getMouseDownPosition();
            container->startDragging (juce::var (proxy->getDragInfo()), proxy.get(), juce::ScaledImage (blank), true, &offset, source);
        }
    }

    if (wasOnlyTab)
        content.getOwner().setVisible (false);
}

void DraggableTabButton::moveAlongBar (int dragDistanceX)
{
    auto r = boundsAtMouseDown.translated (dragDistanceX, 0);

    for (int n = bar.getNumTabs(); --n >= 0;)
    {
        auto i = getIndex();
        auto s = getBounds();
        auto target = i;

        if (auto* before = bar.getTabButton (i - 1))
            if (std::abs (r.getX() - before->getX()) < std::abs (r.getRight() - s.getRight()))
                target = i - 1;

        if (auto* after = bar.getTabButton (target + 1))
            if (auto* t = bar.getTabButton (target))
                if (std::abs (r.getRight() - after->getRight()) < std::abs (r.getX() - t->getX()))
                    target = target + 1;

        target = juce::jmin (target, bar.getNumTabs() - 1);

        if (target == i)
            break;

        content.moveTab (i, target);
    }
}

void DraggableTabButton::mouseUp (const juce::MouseEvent& e)
{
    endDragSoon();
    dragging = false;
    fadeNewTabButton (true);
    juce::TabBarButton::mouseUp (e);
}

void DraggableTabButton::endDragSoon()
{
    // The drag container finishes its drop after this mouse-up: the proxy goes after that.
    juce::WeakReference<DraggableTabButton> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* b = safeThis.get())
            b->deleteProxy();
    });
}

void DraggableTabButton::fadeNewTabButton (bool in)
{
    bar.fadeNewTabButton (in);
}

void DraggableTabButton::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* tab = dynamic_cast<EditTab*> (content.getTabs()[content.tabIndexForButton (getIndex())]);

    if (tab == nullptr || tab->getEdit() == nullptr)
        return;

    nameEditor = std::make_unique<NameEditor> (*this, *tab->getEdit());
    addAndMakeVisible (*nameEditor);
    nameEditor->setBounds (getLocalBounds());

    if (! nameEditor->isCurrentlyModal())
        nameEditor->enterModalState (false);

    nameEditor->getEditor().grabKeyboardFocus();
}

DraggableTabButton::NameEditor* DraggableTabButton::getNameEditor() const noexcept
{
    return nameEditor.get();
}

juce::TextEditor* DraggableTabButton::getNameTextEditor() const noexcept
{
    return nameEditor != nullptr ? &nameEditor->getEditor() : nullptr;
}

void DraggableTabButton::deleteNameEditorSoon()
{
    juce::WeakReference<DraggableTabButton> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* b = safeThis.get())
            b->nameEditor = nullptr;
    });
}

bool DraggableTabButton::keyPressed (const juce::KeyPress& key)
{
    if (proxy == nullptr)
        return juce::TabBarButton::keyPressed (key);

    if (key.getKeyCode() == juce::KeyPress::escapeKey
         && ! (key.getModifiers().isShiftDown() || key.getModifiers().isCtrlDown() || key.getModifiers().isAltDown()))
        deleteProxy();

    return true;
}

void DraggableTabButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    if (proxy == nullptr)
        juce::TabBarButton::paintButton (g, over, down);
}

int DraggableTabButton::getBestTabLength (int depth)
{
    if (proxy != nullptr && proxy->getContentWindow() != nullptr)
        return 10;

    return juce::TabBarButton::getBestTabLength (depth);
}

void DraggableTabButton::lookAndFeelChanged()
{
    juce::TabBarButton::lookAndFeelChanged();
    setTooltip (TRANS ("Drag this tab to un-dock it and create a new window"));
}
