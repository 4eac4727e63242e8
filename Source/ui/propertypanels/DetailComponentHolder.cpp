/*
 * Keeps a properties pane in step with a SelectionManager by throwing its contents away and
 * building them again. A change message, a tab click or a lock change ends in
 * refreshFromSelection, which either stops at the lock or clears the pane, asks the first object's
 * panel class for a property set and lays out panel and tabs. The chosen tab number outlives the
 * rebuild, while the panel and tab buttons do not, so pointers to them are only good until the
 * next one. The lock button lives as long as the holder and is merely hidden when there is nothing
 * to lock.
 */
#include "DetailComponentHolder.h"
#include "SelectableClassWithPropertyPanel.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../RenderingHelpers.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/TabBase.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>

//==============================================================================
class DetailComponentHolder::TabButton  : public juce::Button
{
public:
    TabButton (DetailComponentHolder& h, const juce::String& name, int tabIndex)
        : juce::Button (name), holder (h), index (tabIndex)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setWantsKeyboardFocus (false);
    }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override
    {
        g.setColour (isMouseOver || isButtonDown ? glow : textColour);
        g.setFont (getFontForRowHeight (getHeight()));
        g.drawText (getName(), getLocalBounds().reduced (4, 0), juce::Justification::centredLeft, true);
    }

    void clicked() override
    {
        // The rebuild deletes this button.
        holder.setCurrentTab (index);
    }

private:
    DetailComponentHolder& holder;
    // Fixed when the button is made; it matches the button's place in the holder's array, because
    // tabs are only appended or cleared together.
    const int index;
};

//==============================================================================
class DetailComponentHolder::LockButton  : public juce::Button
{
public:
    explicit LockButton (DetailComponentHolder& h)
        : juce::Button ("lock"), holder (h)
    {
        setWantsKeyboardFocus (false);
        setTooltip (TRANS ("Locks the properties panel to keep showing its current contents")
                      + " %%lock/unlock the properties panel%%");
    }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override
    {
        const auto& graphics = PredefinedGraphics::getInstance();
        // A copy, since fitting it to the button transforms the path and the shared shape must
        // keep its size.
        auto path = holder.isLocked() ? graphics.propertiesLockedShape : graphics.propertiesUnlockedShape;

        if (path.isEmpty())
            return;

        auto area = getLocalBounds().reduced (1).toFloat();
        path.applyTransform (path.getTransformToScaleToFit (area, true));

        if (holder.isLocked())
            g.setColour (glow);
        else
            g.setColour (containerBackground.contrasting (isMouseOver || isButtonDown ? 1.0f : 0.4f));

        g.fillPath (path);
    }

    void clicked() override
    {
        holder.setLocked (! holder.isLocked());
    }

private:
    DetailComponentHolder& holder;
};

//==============================================================================
namespace
{
    juce::Array<DetailComponentHolder*>& holderList()
    {
        // Built on first use, so it exists before the first holder adds itself.
        static juce::Array<DetailComponentHolder*> holders;
        return holders;
    }
}

const juce::Array<DetailComponentHolder*>& DetailComponentHolder::getAllHolders()
{
    return holderList();
}

DetailComponentHolder::DetailComponentHolder (fervaline_engine::SelectionManager& manager)
    : selectionManager (manager)
{
    setName ("Detail holder");
    setOpaque (true);

    // Must exist before clearPanel runs, which hides it without a null check. It is added
    // invisible and shown only with a panel made from the selection.
    lockButton = std::make_unique<LockButton> (*this);
    addChildComponent (*lockButton);

    clearPanel();
    selectionManager.addChangeListener (this);
    holderList().add (this);
}

DetailComponentHolder::~DetailComponentHolder()
{
    // Runs while the lock button is still there, as clearPanel uses it; releasing the button first
    // would leave a null pointer to call through.
    clearPanel();
    selectionManager.removeChangeListener (this);
    lockButton = nullptr;
    tabButtons.clear();
    holderList().removeFirstMatchingValue (this);
}

juce::Button* DetailComponentHolder::getTabButton (int index) const
{
    return tabButtons[index];
}

juce::Button& DetailComponentHolder::getLockButton() const noexcept
{
    return *lockButton;
}

// A panel set here has no tabs and no visible lock button, and the next unlocked refresh replaces
// it with the selection's own.
void DetailComponentHolder::setPanel (std::unique_ptr<UIPropertyPanel> newPanel)
{
    clearPanel();
    panel = std::move (newPanel);

    if (panel != nullptr)
    {
        addAndMakeVisible (*panel);
        resized();
    }
}

void DetailComponentHolder::clearPanel()
{
    // A row's teardown may change the selection or reach back here.
    if (clearing)
        return;

    const juce::ScopedValueSetter<bool> guard (clearing, true);
    // The lock goes with the rows it was holding, so an emptied pane follows the selection again.
    // The current tab is left alone, which lets the rebuilt panel reopen at the same section.
    locked = false;
    panel = nullptr;
    lockButton->setVisible (false);
    tabButtons.clear();
    repaint();
}

void DetailComponentHolder::refreshFromSelection()
{
    // Locking also comes through here: the rows stay, and only the button is redrawn to show its
    // new state.
    if (locked)
    {
        lockButton->repaint();
        return;
    }

    clearPanel();

    const auto selection = selectionManager.getSelectedObjects();

    // Leaves the current tab as it was, so deselecting and selecting again returns to the same
    // section.
    if (selection.isEmpty())
        return;

    if (auto* first = selection.getFirst())
    {
        auto* panelClass = dynamic_cast<SelectableClassWithPropertyPanel*> (fervaline_engine::SelectableClass::findClassFor (first));

        // An object whose class offers no panel leaves the pane blank, and the next panel starts
        // at tab 0.
        if (panelClass == nullptr)
        {
            currentTab = 0;
        }
        else
        {
            addTab (panelClass->getSelectionDescription (selection));

            auto set = panelClass->createPropertySet (selection);

            // The row count passed on is at least 8: a set of 3 rows gives 8, one of 20 gives 20.
            panel = std::make_unique<UIPropertyPanel> (set, 32, juce::jmax (8, set.getNumRows()), 1, &selectionManager);
            addAndMakeVisible (*panel);
            lockButton->setVisible (true);
            // The panel was added later and its bounds reach into the strip, so without this it
            // would lie over the button.
            lockButton->toFront (false);

            // Tab 0 is the description, the rest are sections. A set reporting 4 tabs has sections
            // 1 .. 3, so a current tab of 3 is kept, while 4, left from a larger set, falls back
            // to 0.
            const auto numSections = set.getNumTabs() - 1;

            for (int i = 1; i <= numSections; ++i)
                addTab (set.getSectionName (i));

            if (numSections > 0)
            {
                if (currentTab >= numSections + 1)
                    currentTab = 0;

                panel->setCurrentSection (currentTab);
            }
            else
            {
                currentTab = 0;
            }

            // The keyboard is taken only in an Edit tab, on screen and with no modal component
            // open, so that a rebuild behind a dialog does not pull the focus away from it.
            if (findParentComponentOfClass<EditTab>() != nullptr
                 && juce::Component::getCurrentlyModalComponent() == nullptr
                 && panel->isShowing())
                panel->grabKeyboardFocus();
        }
    }

    // Comes after the last tab is added, because the layout divides the strip by the number of
    // tabs.
    resized();
    markFrontTab();
}

void DetailComponentHolder::setCurrentTab (int n)
{
    if (panel == nullptr)
        return;

    currentTab = n;
    // While the pane is locked the refresh below stops early, and this call is what switches the
    // section.
    panel->setCurrentSection (n);
    repaint();
    refreshFromSelection();
}

void DetailComponentHolder::setLocked (bool shouldBeLocked)
{
    locked = shouldBeLocked;
    refreshFromSelection();
}

void DetailComponentHolder::focusFirstProperty()
{
    if (panel != nullptr)
        panel->focusFirstProperty();
}

void DetailComponentHolder::addTab (const juce::String& name)
{
    // The size is read before the button is added, so the first tab gets index 0 and the next one
    // 1.
    auto* tab = tabButtons.add (new TabButton (*this, name, tabButtons.size()));
    addAndMakeVisible (tab);
}

void DetailComponentHolder::markFrontTab()
{
    // The front tab lets clicks through to the holder, so clicking it does not rebuild what is
    // already shown.
    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons.getUnchecked (i)->setInterceptsMouseClicks (i != currentTab, false);
}

//==============================================================================
juce::String DetailComponentHolder::getTooltip()
{
    return TRANS ("Contains details about any currently selected objects") + "$propertiespanel";
}

void DetailComponentHolder::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);

    // A lone description tab has nothing to be told apart from, so it gets no shading or divider.
    if (tabButtons.size() < 2)
        return;

    auto tabColour = TabBase::commonTabColour();

    if (auto* tab = findParentComponentOfClass<TabBase>())
        tabColour = tab->getTabColour();

    for (int i = 0; i < tabButtons.size(); ++i)
    {
        auto area = tabButtons.getUnchecked (i)->getBounds();

        // Stretches the first tab's shading under the lock button, to the pane's left edge.
        if (i == 0)
            area.setLeft (0);

        // The front tab is left unshaded and so blends with the background of the rows below it.
        if (i != currentTab)
        {
            g.setGradientFill (juce::ColourGradient::vertical (tabColour.withMultipliedAlpha (0.4f), (float) area.getY(),
                                                               tabColour.withMultipliedAlpha (0.3f), (float) area.getBottom()));
            g.fillRect (area);
        }

        // The divider is cut from the tab's own right edge; the last tab needs none.
        if (i < tabButtons.size() - 1)
        {
            g.setColour (tabColour);
            g.fillRect (area.removeFromRight (2));
        }
    }
}

void DetailComponentHolder::resized()
{
    auto strip = getLocalBounds().removeFromTop (tabStripHeight);
    lockButton->setBounds (strip.removeFromLeft (lockButtonWidth).reduced (2));

    // The tabs share what the lock button leaves, so the last one is as wide as the others.
    if (! tabButtons.isEmpty())
    {
        // A pane 330 wide leaves 300 beside the lock button, so 4 tabs get 75 each. Whole-number
        // division can leave a few pixels unused at the right.
        const auto tabWidth = strip.getWidth() / tabButtons.size();

        for (auto* tab : tabButtons)
            tab->setBounds (strip.removeFromLeft (juce::jmin (tabWidth, strip.getWidth())));
    }

    if (panel != nullptr)
        panel->setBounds (getLocalBounds().reduced (4, 6));
}

void DetailComponentHolder::lookAndFeelChanged()
{
    if (panel != nullptr)
        panel->refreshAllProperties();
}

// The selection manager is the only broadcaster this holder listens to, so the source need not be
// checked.
void DetailComponentHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshFromSelection();
}
