/*
 * Shows the processor's current program in an editor's title bar and turns clicks into program
 * changes, saves and deletions. No copy of the program is kept here: painting and the menu ask the
 * processor afresh, and a change to the state tree's program properties triggers a repaint. The
 * arrows step through the program indices directly, while a click elsewhere opens a menu whose
 * result goes to menuItemChosen, which may in turn open the name dialog. Menu and dialog both
 * finish asynchronously, so their callbacks hold safe pointers in case the editor has closed
 * meanwhile.
 */
#include "fervaline_ProgramSelector.h"
#include "fervaline_PluginLookAndFeel.h"
#include "fervaline_PluginLookAndFeelInstances.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>
#include <effects/framework/fervaline_SuiteIdentifiers.h>
#include <effects/framework/fervaline_SuiteServices.h>

namespace fervaline
{

namespace
{
    // Falls back to an empty path when there is no holder, so that a button is still built for the
    // layout and click handling below.
    juce::Path iconShape (int index)
    {
        if (auto* instances = PluginLookAndFeelInstances::getInstance())
            return instances->getIconSet().getShape (index);

        return {};
    }

    // Positions in the icon set, which have to follow any reordering there.
    constexpr int previousIcon = 6, nextIcon = 7;
}

ProgramSelector::ProgramSelector (FervalineAudioProcessor& p)  : processor (p)
{
    previousButton = std::make_unique<IconButton> (iconShape (previousIcon), false, 2);
    nextButton = std::make_unique<IconButton> (iconShape (nextIcon), false, 2);

    for (auto* b : { previousButton.get(), nextButton.get() })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    // The state's own handle, so that a state restore (which replaces the tree) carries the listener.
    processor.getParameterState().state.addListener (this);
}

ProgramSelector::~ProgramSelector()
{
    // The state belongs to the processor, which outlives this component; left registered, the tree
    // would call a deleted listener.
    processor.getParameterState().state.removeListener (this);
}

juce::String ProgramSelector::getDisplayText()
{
    auto text = processor.getProgramName (processor.getCurrentProgram());

    // A tree without the property gives a void value, which reads as false: no star.
    if ((bool) processor.getParameterState().state[SuiteIDs::programDirty])
        text << " *";

    return text;
}

void ProgramSelector::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
        g.setFont (lf->getDefaultFont().withHeight (13.0f));

    g.setColour (findColour (PluginLookAndFeel::foregroundColourId));
    g.drawText (getDisplayText(), getLocalBounds(), juce::Justification::centred, true);
}

void ProgramSelector::resized()
{
    // In a 300-pixel width the arrows take x 20 to 35 and 265 to 280, each centred vertically.
    auto r = getLocalBounds().withTrimmedLeft (20).withTrimmedRight (20);
    previousButton->setBounds (r.removeFromLeft (15).withSizeKeepingCentre (15, 15));
    nextButton->setBounds (r.removeFromRight (15).withSizeKeepingCentre (15, 15));
}

void ProgramSelector::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The listener hears every property of the tree and its children, so the ones that do not bear
    // on the shown text are passed over.
    if (property == SuiteIDs::currentProgram || property == SuiteIDs::programDirty)
        repaint();
}

void ProgramSelector::buttonClicked (juce::Button* button)
{
    const auto count = processor.getNumPrograms();

    // Without programs the wrap-around below would select -1 or a program 0 that does not exist.
    if (count <= 0)
        return;

    if (button == previousButton.get())
    {
        // With five programs, 0 steps back to -1 and wraps to 4; having no current program (-1)
        // also leads to 4.
        auto p = processor.getCurrentProgram() - 1;
        processor.setCurrentProgram (p < 0 ? count - 1 : p);
    }
    else if (button == nextButton.get())
    {
        // With five programs, 4 steps to 5 and wraps to 0; from -1 it lands on 0 without wrapping.
        auto p = processor.getCurrentProgram() + 1;
        processor.setCurrentProgram (p >= count ? 0 : p);
    }
}

//==============================================================================
juce::PopupMenu ProgramSelector::createMenu()
{
    juce::PopupMenu menu;
    const auto current = processor.getCurrentProgram();
    bool previousWasUser = false;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        const bool isUser = processor.isUserProgram (i);

        if (isUser != previousWasUser)
            menu.addSeparator();   // the toolkit adds none to an empty menu or after another

        // The offset keeps program ids clear of the command ids and of 0, which the toolkit
        // reserves for a dismissed menu: program 3 becomes 1003.
        menu.addItem (firstProgramItemId + i, processor.getProgramName (i), true, i == current);
        previousWasUser = isUser;
    }

    menu.addSeparator();

    // The sign test comes first so that isUserProgram is not asked about a negative index.
    const bool userPresetCurrent = current >= 0 && processor.isUserProgram (current);
    menu.addItem (saveItemId, juce::translate ("Save"), userPresetCurrent);
    // The dots are added after the translation, so the lookup key is the bare words.
    menu.addItem (saveAsItemId, juce::translate ("Save as") + "...");
    menu.addItem (deleteItemId, juce::translate ("Delete"), userPresetCurrent);
    menu.addSeparator();
    menu.addItem (showFolderItemId, juce::translate ("Show presets folder"));
    return menu;
}

void ProgramSelector::mouseDown (const juce::MouseEvent&)
{
    // Clicks on the arrows go to those child components, so this runs for the rest of the area.
    // The call returns at once.
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                                [safeThis = juce::Component::SafePointer<ProgramSelector> (this)] (int result)
                                {
                                    if (auto* selector = safeThis.getComponent())
                                        selector->menuItemChosen (result);
                                });
}

void ProgramSelector::menuItemChosen (int result)
{
    switch (result)
    {
        case 0:                 break;
        // The index is read now rather than when the menu was built, as the program may have
        // changed while it was open.
        case saveItemId:        processor.saveProgram (processor.getCurrentProgram()); break;
        case saveAsItemId:      showPresetNameDialog(); break;
        case deleteItemId:      processor.deleteProgram (processor.getCurrentProgram()); break;
        case showFolderItemId:  SuiteServices::get().revealInFileBrowser (processor.getPresetsFolder()); break;

        default:
            // 1003 selects program 3; an id between the commands and 1000 does nothing.
            if (result >= firstProgramItemId)
                processor.setCurrentProgram (result - firstProgramItemId);

            break;
    }

    repaint();
}

void ProgramSelector::showPresetNameDialog()
{
    auto* window = new juce::AlertWindow (juce::translate ("New Preset"),
                                          juce::translate ("Please enter the name for the preset"),
                                          juce::MessageBoxIconType::NoIcon, this);
    // This name is the key by which the callback reads the text back, so the two must match.
    window->addTextEditor ("Preset Name", {});
    window->addButton (juce::translate ("Create Preset"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (juce::translate ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The last argument hands the window to the modal manager, which deletes it on dismissal, but
    // only after this callback has run and read the text.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<ProgramSelector> (this),
         safeWindow = juce::Component::SafePointer<juce::AlertWindow> (window)] (int result)
        {
            if (result != 1 || safeThis == nullptr || safeWindow == nullptr)
                return;

            // A blank name would give a hidden file and an unnamed program: nothing is saved.
            const auto name = safeWindow->getTextEditorContents ("Preset Name");

            // Trimming serves the test alone; the name is passed on as typed.
            if (name.trim().isNotEmpty())
                safeThis->processor.saveProgramAs (name);

            safeThis->repaint();
        }), true);
}

} // namespace fervaline
