/*
 * Builds the settings screen: a list of page names beside a stack of pages of which at most one is
 * shown. The pages are created once, in the order of getPageNames, so a list row and an index into
 * the pages array mean the same page. A click on a row and a request by name both end in showPage,
 * which swaps the visible page, the help text and the list's selection, then saves the engine
 * settings. Questions about the selection manager, properties holder or bubble component are
 * passed on to the current page.
 */
#include "SettingsPanel.h"
#include "DevicesSettingsPanel.h"
#include "DevicesSettingsPanelSelectableClass.h"
#include "ExternalControllerSettingsPanel.h"
#include "GeneralSettingsPanel.h"
#include "KeySettingsPanel.h"
#include "LoopSettingsPanel.h"
#include "MarketplaceSettingsPanel.h"
#include "MidiSettingsPanel.h"
#include "MidiSettingsPanelSelectableSelectableClass.h"
#include "PluginSettingsPanel.h"
#include "PropertySetSettingsPanelSelectableClass.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"
#include "../LookAndFeelInstances.h"
#include "../PendingPageNote.h"
#include "../macros/FervalineCommandManager.h"
#include "../../misc/ApplicationState.h"
#include "../../misc/UserSettings.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    /** A page whose content has not been built yet: its name, an empty help text, and one line
        that says what the page will hold. */
    struct PageStillToCome  : public SettingsPanelComponent
    {
        explicit PageStillToCome (const juce::String& pageName)
            : SettingsPanelComponent (pageName), note (SettingsPanel::getPendingPageText (pageName))
        {
            addAndMakeVisible (note);
        }

        juce::String getHelpText() override     { return getHelpHeading (getName()); }
        void resized() override                 { note.setBounds (getLocalBounds()); }

        PendingPageNote note;
    };
}

juce::String SettingsPanel::getPendingPageText (const juce::String& pageName)
{
    // Compared with the untranslated page name; only the returned line is translated.
    if (pageName == "Keyboard Shortcuts")   return TRANS ("The keys of every command will be listed here, to change.");

    return TRANS ("The settings of this page will be shown here.");
}

PendingPageNote* SettingsPanel::findPendingNote (const juce::String& pageName) const
{
    // The cast gives null both for a name without a page and for a page of another type.
    if (auto* page = dynamic_cast<PageStillToCome*> (findPage (pageName)))
        return &page->note;

    return nullptr;
}

// The caller takes ownership of the new page. A name not handled here gives null, and the
// constructor then falls back on a PageStillToCome.
SettingsPanelComponent* SettingsPanel::createDevicesAndLibraryPage (const juce::String& name)
{
    if (name == "MIDI Devices")         return new MidiSettingsPanel();
    if (name == "Loop Database")        return new LoopSettingsPanel();
    if (name == "Control Surfaces")     return new ExternalControllerSettingsPanel();
    if (name == "Marketplace")          return new MarketplaceSettingsPanel();

    return nullptr;
}

SettingsPanel::SettingsPanel()
{
    addAndMakeVisible (pageList);
    pageList.setRowHeight (rowHeight);

    // The help text sits over the list's empty lower part: clicks go through to the list.
    addAndMakeVisible (helpLabel);
    helpLabel.setJustificationType (juce::Justification::bottomLeft);
    helpLabel.setInterceptsMouseClicks (false, false);

    // The array owns each page and hands back the pointer; addChildComponent leaves it hidden
    // until showPage picks it.
    for (auto& name : getPageNames())
    {
        // The shortcuts page needs the command manager; when that is null the name falls through
        // to the placeholder at the end of the chain.
        auto* commands = FervalineCommandManager::getInstance();

        if (name == "Audio Devices")
            addChildComponent (pages.add (new DevicesSettingsPanel()));
        else if (name == GeneralSettingsPanel::pageName)
            addChildComponent (pages.add (new GeneralSettingsPanel()));
        else if (name == "Plugins")
            addChildComponent (pages.add (new PluginSettingsPanel()));
        else if (name == KeySettingsPanel::pageName && commands != nullptr)
            addChildComponent (pages.add (new KeySettingsPanel (*commands)));
        else if (auto* page = createDevicesAndLibraryPage (name))
            addChildComponent (pages.add (page));
        else
            addChildComponent (pages.add (new PageStillToCome (name)));
    }

    // The pages must exist by now, because the list asks getNumRows for its size. selectRow
    // ignores rows the list has not counted yet, hence updateContent before it. Selecting row 0
    // calls selectedRowsChanged, which shows the first page.
    pageList.setModel (this);
    pageList.updateContent();
    pageList.selectRow (0);
    // Sets the initial colours and font, without waiting for a change of look-and-feel.
    lookAndFeelChanged();
}

SettingsPanel::~SettingsPanel()
{
    // Cleared first, so that a question about the current page during the deletion gets null and
    // not a dying page. The pages go before the two saves, so a setting stored by a page's
    // destructor would still reach the file.
    currentPage = nullptr;
    pages.clear();
    pageList.setModel (nullptr);

    fervaline_engine::GlobalFunctions::saveSettingsFile();

    if (auto* settings = UserSettings::getInstanceWithoutCreating())
        settings->saveIfNeeded();
}

juce::StringArray SettingsPanel::getPageNames()
{
    // These names double as the keys for finding pages, so they stay untranslated here;
    // paintListBoxItem translates them for display.
    juce::StringArray names { "Audio Devices", "MIDI Devices", "Plugins", "General Behaviour",
                              "Keyboard Shortcuts", "Loop Database", "Control Surfaces" };

    // Its download folders and scan paths are the user's whether or not the marketplace tab is on;
    // a scanning child has no use for it.
    if (! ApplicationState::isChildProcess())
        names.add ("Marketplace");

    return names;
}

void SettingsPanel::registerSelectableClasses (fervaline_engine::SelectableClass::Registrations& registrations)
{
    DevicesSettingsPanelSelectableClass::registerWith (registrations);
    MidiSettingsPanelSelectableSelectableClass::registerWith (registrations);
    PropertySetSettingsPanelSelectableClass::registerWith (registrations);
}

SettingsPanelComponent* SettingsPanel::findPage (const juce::String& pageName) const
{
    for (auto* page : pages)
        if (page->getName().equalsIgnoreCase (pageName))
            return page;

    return nullptr;
}

void SettingsPanel::showPage (const juce::String& pageName)
{
    SettingsPanelComponent* candidate = nullptr;

    // The first match is kept and the rest are hidden, even when the match turns out to be the
    // current page.
    for (auto* page : pages)
    {
        if (candidate == nullptr && page->getName().equalsIgnoreCase (pageName))
            candidate = page;
        else
            page->setVisible (false);
    }

    // This also covers an unknown name while no page is shown, as both pointers are then null.
    if (candidate == currentPage)
        return;

    // Must be set before the list is touched: selectRow can call selectedRowsChanged, which calls
    // showPage again for this same page, and the check above ends that nested call.
    currentPage = candidate;
    juce::String helpText;

    if (currentPage != nullptr)
    {
        helpText = currentPage->getHelpText();
        currentPage->setVisible (true);
        // Becoming visible does not trigger a layout by itself, so it is asked for here.
        currentPage->resized();
        pageList.selectRow (pages.indexOf (currentPage));
    }
    else
    {
        // The list reports row -1 for this, which selectedRowsChanged ignores.
        pageList.deselectAllRows();
    }

    helpLabel.setText (helpText, juce::dontSendNotification);
    repaint();
    fervaline_engine::GlobalFunctions::saveSettingsFile();
}

fervaline_engine::SelectionManager* SettingsPanel::getSelectionManager()
{
    return currentPage != nullptr ? currentPage->getSelectionManager() : nullptr;
}

DetailComponentHolder* SettingsPanel::getPropertiesHolder() const
{
    return currentPage != nullptr ? currentPage->getPropertiesHolder() : nullptr;
}

juce::Component* SettingsPanel::getContentComponent() const
{
    return currentPage != nullptr ? currentPage->getContentComponent() : nullptr;
}

float SettingsPanel::typefaceScale (float factor)
{
    // With a built-in scale above 1 the 13-point help text becomes 15.6 and the 17-point rows
    // 19.55; otherwise both keep their size.
    return LookAndFeelInstances::getBuiltInTypefaceScale() > 1.0f ? factor : 1.0f;
}

void SettingsPanel::lookAndFeelChanged()
{
    // Transparent, so that the box drawn by paint shows through the list and the label.
    pageList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    helpLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    helpLabel.setColour (juce::Label::textColourId, textColour);
    helpLabel.setFont (13.0f * typefaceScale (1.2f));
    repaint();
}

void SettingsPanel::paint (juce::Graphics& g)
{
    // Expanding by the inset undoes the reduction made in resized: the box fills the 200-pixel
    // column around a list 188 wide.
    if (auto* laf = FervalineLookAndFeel::getFor (this))
        laf->drawPanelBox (g, pageList.getBounds().expanded (listInset));
}

void SettingsPanel::resized()
{
    // In a panel 900 wide the list spans x 6 to 194, and the pages start at 204 with a width of
    // 696.
    auto r = getLocalBounds();
    pageList.setBounds (r.removeFromLeft (listColumnWidth).reduced (listInset));
    helpLabel.setBounds (pageList.getBounds().reduced (2, 4));
    r.removeFromLeft (pageGap);

    // Hidden pages are sized too, so each already has its bounds when showPage reveals it.
    for (auto* page : pages)
        page->setBounds (r);
}

void SettingsPanel::visibilityChanged()
{
    if (isVisible() && currentPage != nullptr)
        currentPage->repaint();
}

int SettingsPanel::getNumRows()
{
    return pages.size();
}

void SettingsPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (mediaListHighlight);

    // A row outside the array gives null, and no text is drawn for it.
    if (auto* page = pages[row])
    {
        g.setColour (selected ? selectedRowText : textColour);
        g.setFont (17.0f * typefaceScale (1.15f));
        g.drawFittedText (TRANS (page->getName()), juce::Rectangle<int> (width, height).reduced (6, 0),
                          juce::Justification::centredLeft, 1);
    }
}

void SettingsPanel::selectedRowsChanged (int lastRowSelected)
{
    // Also called with -1 when the selection is cleared; the array gives null for that, and the
    // page stays as showPage left it.
    if (auto* page = pages[lastRowSelected])
        showPage (page->getName());
}
