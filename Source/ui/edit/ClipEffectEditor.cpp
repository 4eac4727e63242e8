/*
 * Draws one effect's rendered waveform and turns clicks on its hover buttons into changes to the
 * effect chain's value tree. updateThumbnail sets the outgoing thumbnail aside, and paint chooses
 * between the two and drops the old one once the new one has data. Hovering, resizing and moving
 * all lead to updateEditorButtonsFor, which creates, places or deletes the button column. Add,
 * move and remove post a menu through showMenuLater, and the answer comes back to an apply method
 * that works on the parent of the row's state. createClipEffectEditor picks the row class for an
 * effect.
 */
#include "ClipEffectEditor.h"
#include "StripWindow.h"
#include "TrackComponentHolder.h"
#include "trackitems/HoverWatcher.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeelMethods.h"
#include "../PredefinedGraphics.h"
#include "../RenderingHelpers.h"
#include "../plugins/ChoosePluginFromMenu.h"
#include "EditDrawing.h"
#include "FadeInOutEditor.h"
#include "FilterEditor.h"
#include "PitchShiftEditor.h"
#include "StepVolumeEditor.h"
#include "VolumeEditor.h"
#include "WarpTimeEditor.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_FilterEffect.h>
#include <fervaline_engine/model/clips/fervaline_LevelClipEffects.h>
#include <fervaline_engine/model/clips/fervaline_WarpTimeEffect.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    const juce::Identifier effectsVisibleId ("effectsVisible");

    juce::Colour paletteColourOf (const AudioClipBase& c)
    {
        return quantiseToPaletteColour (c.getColour());
    }
}

//==============================================================================
ClipEffectEditor::ClipEffectEditor (ClipEffect& e)
    : effect (e), clip (e.getClip()), state (e.state)
{
    mouseDownWatcher = std::make_unique<MouseDownWatcher> (*this);
    hoverWatcher = std::make_unique<HoverWatcher> ([this] { updateEditorButtons(); });
    // Passing true also delivers events from nested children, so controls that a subclass puts in
    // the row count as part of it.
    addMouseListener (mouseDownWatcher.get(), true);
    addMouseListener (hoverWatcher.get(), true);
    // A virtual call made during construction stays in this class, so the thumbnailChanged call
    // inside does not reach a subclass's override.
    updateThumbnail();
}

ClipEffectEditor::~ClipEffectEditor()
{
    releasePreviousThumbnail();

    // The column is a child of the window and has the hover watcher as a listener, so it is
    // unhooked and deleted before the watchers go.
    if (buttons != nullptr)
        buttons->removeMouseListener (hoverWatcher.get());

    buttons = nullptr;
    removeMouseListener (hoverWatcher.get());
    removeMouseListener (mouseDownWatcher.get());
    hoverWatcher = nullptr;
    mouseDownWatcher = nullptr;
    thumbnail = nullptr;
}

void ClipEffectEditor::releasePreviousThumbnail()
{
    if (previousThumbnail == nullptr)
        return;

    // Asks for the manager without creating one, so a row destroyed late does not bring up a new
    // one. The file is read from the thumbnail, so this has to come before the reset below.
    if (auto* files = AudioFileManager::getInstanceWithoutCreating())
        files->releaseFile (previousThumbnail->getAudioFile());

    previousThumbnail = nullptr;
}

void ClipEffectEditor::setSourceTimeRange (juce::Range<double> r)
{
    if (r == sourceRange)
        return;

    sourceRange = r;
    // The component's size is unchanged here, but secondsPerPixel depends on the range, so resized
    // is called directly. Being virtual, it also reaches a subclass's layout.
    resized();
    repaint();
}

void ClipEffectEditor::updateThumbnail()
{
    const auto file = effect.getDestinationFile();
    // A hash of 0 stands for "no file" on both sides of the comparison, so a row with neither a
    // thumbnail nor a file returns early.
    const auto currentHash = thumbnail != nullptr ? thumbnail->getAudioFile().getHash() : 0;

    if (file.getHash() == currentHash)
        return;

    // Keeps the outgoing thumbnail so that paint has something to draw while the new file is read.
    // The move leaves thumbnail null, and it stays null when the effect has no file; paint then
    // shows the missing-file text.
    previousThumbnail = std::move (thumbnail);

    if (file.getHash() != 0)
        thumbnail = std::make_unique<SmartThumbnail> (file, *this, &effect.edit);

    if (thumbnail != nullptr && thumbnail->getNumSamplesFinished() > 0)
        releasePreviousThumbnail();

    thumbnailChanged();
    repaint();
}

//==============================================================================
void ClipEffectEditor::updateEditorButtons()
{
    updateEditorButtonsFor (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse());
}

void ClipEffectEditor::updateEditorButtonsFor (juce::Component* under)
{
    // The column lies outside the row's own component tree, so it is tested separately. Without
    // that, moving the mouse from the row onto a button would delete the column.
    mouseIsOver = under != nullptr
                    && (under == this || isParentOf (under)
                         || (buttons != nullptr && (under == buttons.get() || buttons->isParentOf (under))));

    if (! mouseIsOver)
    {
        if (buttons != nullptr)
            buttons->removeMouseListener (hoverWatcher.get());

        buttons = nullptr;
        // Takes the name label away too, as paintOverChildren draws it only while mouseIsOver is
        // set.
        repaint();
        return;
    }

    auto* window = findParentComponentOfClass<StripWindow>();

    if (window == nullptr)
        return;

    if (buttons == nullptr)
    {
        buttons = std::make_unique<EditorButtons> (*this);
        window->addAndMakeVisible (*buttons);
        buttons->addMouseListener (hoverWatcher.get(), true);
    }

    // At the clip column's right edge when the row runs past it.
    auto& stack = window->getTrackStack();
    // Works in the row's coordinates. With a stack 1000 wide, its clip area ending at 900 and a
    // row 800 wide starting at 200, stackRight is 800, columnRight is 700 and x becomes 700, not
    // 800.
    const int stackRight = getLocalPoint (&stack, juce::Point<int> (stack.getWidth(), 0)).x;
    const int columnRight = stackRight - (stack.getWidth() - stack.getClipAreaRight());
    const int x = juce::jmin (columnRight, getWidth());

    // Converts from the row's coordinates to those of the window, which is the column's parent.
    buttons->setBounds (window->getLocalArea (this, juce::Rectangle<int> (x, 0, EditorButtons::width, EditorButtons::height)));
    buttons->toFront (false);
    repaint();
}

//==============================================================================
juce::String ClipEffectEditor::getLabelText() const
{
    const int index = state.getParent().indexOf (state);
    auto text = juce::String (index + 1) + ". " + ClipEffect::getTypeDisplayName (effect.getType());

    if (effect.getType() == ClipEffect::EffectType::filter)
        if (auto* f = dynamic_cast<FilterEffect*> (&effect); f != nullptr && f->plugin != nullptr)
            text << ": " << f->plugin->getName();

    return text;
}

juce::Rectangle<int> ClipEffectEditor::getLabelBounds() const
{
    // The box hugs the bottom right corner. In a row of 200 by 60, text 50.3 wide gives a width of
    // 63 and a box at x 135, y 45. In a row only 40 wide the box shrinks to 40, and
    // constrainedWithin undoes the shift that would push it off the left edge.
    const int w = (int) std::ceil (labelFont.getStringWidthFloat (getLabelText())) + 12;
    return getLocalBounds().removeFromRight (w).removeFromBottom (15).translated (-2, 0)
                           .constrainedWithin (getLocalBounds());
}

bool ClipEffectEditor::isShowingFileMissing() const
{
    if (thumbnail == nullptr)
        return true;

    // An earlier render still held, or a current thumbnail that is not stale, rules out the
    // missing-file text.
    if (previousThumbnail != nullptr || ! thumbnail->isSummaryStale())
        return false;

    // Looked at only while there is nothing else to draw.
    if (effect.clipEffects.isRenderPending() || clip.getCurrentRenderJob() != nullptr || clip.isUpdatePending())
        return false;

    // The disk is asked last, so repeated paints reach it only when the tests above have not
    // settled the answer.
    return ! thumbnail->getAudioFile().getFile().existsAsFile();
}

void ClipEffectEditor::paint (juce::Graphics& g)
{
    g.setColour (dark);
    g.fillRect (getLocalBounds().removeFromTop (1));

    auto* lf = EditDrawing::findLookAndFeel (*this);
    g.setColour (lf != nullptr ? lf->getWaveformColour (clip.getColour(), true, false) : light);

    // The previous render stays on show while the new one is read.
    auto* shown = thumbnail.get();

    // A stale thumbnail, or one with no finished samples, cannot take over yet. The release in the
    // other branch comes before isShowingFileMissing is asked, because a previous render that is
    // still held makes that method return false.
    if (shown != nullptr && previousThumbnail != nullptr
          && (shown->isSummaryStale() || shown->getNumSamplesFinished() <= 0))
        shown = previousThumbnail.get();
    else if (shown != nullptr)
        releasePreviousThumbnail();     // the new render has arrived

    if (isShowingFileMissing())
    {
        g.setFont (g.getCurrentFont().withHeight (14.0f));
        g.drawText ("(" + TRANS ("File missing") + ")", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    if (shown != nullptr && shouldDrawThumbnail())
        shown->drawChannels (g, getLocalBounds(), sourceRange.getStart(), sourceRange.getEnd(), 1.0f);
}

void ClipEffectEditor::paintOverChildren (juce::Graphics& g)
{
    // The label box is 15 pixels high, so rows lower than 20 go without it.
    if (! mouseIsOver || getHeight() < 20)
        return;

    const auto box = getLabelBounds();
    g.setColour (automationPointBackground.withMultipliedAlpha (0.9f));
    g.fillRect (box);
    g.setColour (glow.withMultipliedAlpha (0.8f));
    g.setFont (labelFont);
    g.drawText (getLabelText(), box, juce::Justification::centred, true);
}

void ClipEffectEditor::resized()
{
    // Widths below 2 count as 1, so a row without a size never divides by zero. A range of 4
    // seconds across 800 pixels gives 0.005.
    secondsPerPixel = sourceRange.getLength() / juce::jmax (1, getWidth() < 2 ? 1 : getWidth());
    updateEditorButtons();
}

void ClipEffectEditor::moved()
{
    // The column belongs to the window and does not travel with the row, so it has to be placed
    // again.
    updateEditorButtons();
}

//==============================================================================
void ClipEffectEditor::showMenuLater (juce::PopupMenu menu, std::function<void (ClipEffectEditor&, int)> onAnswer)
{
    if (findParentComponentOfClass<StripWindow>() == nullptr)
        return;

    // Posting the menu lets the button's click handler return before the menu opens, since the
    // column and its buttons may be deleted while the menu is up.
    juce::MessageManager::callAsync ([menu = std::move (menu), onAnswer = std::move (onAnswer),
                                      row = juce::WeakReference<ClipEffectEditor> (this)]
                                     {
                                         const int result = ApplicationServices::get().showMenu (menu);

                                         // The effect (and so the row) may have gone while the menu was open.
                                         if (row != nullptr)
                                             onAnswer (*row, result);
                                     });
}

void ClipEffectEditor::showAddMenu()
{
    juce::PopupMenu m;
    ClipEffect::addEffectTypesToMenu (m);
    showMenuLater (std::move (m), [] (ClipEffectEditor& r, int result) { r.applyAddResult (result); });
}

void ClipEffectEditor::applyAddResult (int result)
{
    if (result == 0)
        return;

    auto parent = state.getParent();
    const int index = parent.indexOf (state);

    // An index of -1 means the state has left its chain, so there is no position to insert after.
    if (index < 0)
        return;

    auto& edit = effect.edit;
    // Adding from the second of three effects (index 1) passes index 2, the place right behind
    // this row's effect.
    ClipEffect::createFromMenuResult (parent, index + 1, edit, result, [&edit] { return choosePluginFromMenu (edit); });
    edit.startUndoTransactionTimer();
}

juce::PopupMenu ClipEffectEditor::createMoveMenu() const
{
    juce::PopupMenu before, after;
    const auto parent = state.getParent();

    for (int i = 0; i < parent.getNumChildren(); ++i)
    {
        const auto child = parent.getChild (i);
        const auto text = juce::String (i + 1) + ". "
                            + ClipEffect::getTypeDisplayName (ClipEffect::typeFromName (child.getProperty ("type").toString()));
        const bool other = child != state;
        // The ids carry the child's index: the second effect (i = 1) gets 10001 for "before" and
        // 20001 for "after". applyMoveResult decodes them with matching numbers, so the bases and
        // that method have to change together.
        before.addItem (i + 1 + moveBeforeBase, text, true, other);
        after.addItem (i + 1 + moveAfterBase, text, true, other);
    }

    juce::PopupMenu m;
    m.addSubMenu (TRANS ("Move before"), before);
    m.addSubMenu (TRANS ("Move after"), after);
    return m;
}

void ClipEffectEditor::showMoveMenu()
{
    showMenuLater (createMoveMenu(), [] (ClipEffectEditor& r, int result) { r.applyMoveResult (result); });
}

void ClipEffectEditor::applyMoveResult (int result)
{
    if (result == 0)
        return;

    auto parent = state.getParent();
    const int from = parent.indexOf (state);

    if (from < 0)
        return;

    int to = from;

    // Turns the id into an insertion point among the children as they stand: 10001 gives 1, in
    // front of the second effect, and 20001 gives 2, behind it. The higher range is tested first
    // because its ids would also pass the 10000 test.
    if (result >= 20000)
        to = result - 19999;
    else if (result >= 10000)
        to = result - 10000;

    // The child count itself is allowed, as it means the end of the chain. The limit also covers a
    // chain that got shorter while the menu was open.
    to = juce::jlimit (0, parent.getNumChildren(), to);

    auto& edit = effect.edit;
    edit.startUndoTransactionTimer();
    auto* um = &edit.getUndoManager();
    // The target is the index after the child has been taken out, so a move towards the end loses
    // one: the first effect (from 0) placed after the second (to 2) gets target 1. Choosing before
    // or after itself gives target equal to from, and nothing moves.
    const int target = from < to ? to - 1 : to;

    if (target != from)
        parent.moveChild (from, target, um);
}

void ClipEffectEditor::removeEffect()
{
    juce::PopupMenu m;
    // The single item serves as a confirmation: dismissing the menu answers 0, which
    // applyRemoveResult ignores.
    m.addItem (1, TRANS ("Remove effect"));
    showMenuLater (std::move (m), [] (ClipEffectEditor& r, int result) { r.applyRemoveResult (result); });
}

void ClipEffectEditor::applyRemoveResult (int result)
{
    if (result == 0)
        return;

    auto parent = state.getParent();

    if (! parent.isValid())
        return;

    auto& edit = effect.edit;
    edit.startUndoTransactionTimer();
    auto* um = &edit.getUndoManager();
    // Like parent, edit and um, this is a local taken before the removal, so the clean-up below
    // needs no member of the row. Copying a ValueTree copies a handle to shared data, not the tree
    // itself.
    auto clipState = clip.state;

    // This row may be deleted by the removal: nothing of it is used after.
    parent.removeChild (state, um);

    // Removing the last effect also takes the empty container and the effectsVisible property off
    // the clip, through the same undo manager.
    if (parent.getNumChildren() == 0)
    {
        clipState.removeChild (parent, um);
        clipState.removeProperty (effectsVisibleId, um);
    }
}

void ClipEffectEditor::showProperties()
{
    if (auto* sm = SelectionManager::findSelectionManager (this))
        effect.propertiesButtonPressed (*sm);
}

//==============================================================================
void ClipEffectEditor::MouseDownWatcher::mouseDown (const juce::MouseEvent&)
{
    // Clears the old hold first; assigning directly would build the new one before the old one was
    // destroyed, so the two would overlap.
    hold = nullptr;
    hold = std::make_unique<ClipEffects::RenderHold> (row.effect.clipEffects);
}

void ClipEffectEditor::MouseDownWatcher::mouseUp (const juce::MouseEvent&)
{
    hold = nullptr;
}

//==============================================================================
ClipEffectEditor::EditorButtons::EditorButton::EditorButton (const juce::String& name, const juce::Path& shape)
    : EmptyShapeButton (shape, 5)
{
    setName (name);
}

void ClipEffectEditor::EditorButtons::EditorButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    g.fillAll (findColour (juce::TextButton::buttonColourId));

    // An idle button shows just its background. A toggled one has its own fill colour, and
    // hovering or pressing brightens whichever fill applies.
    if (getToggleState() || over || down)
    {
        auto c = getToggleState() ? juce::Colour (0xffdd7d7d) : light.withMultipliedAlpha (0.6f);

        if (over || down)
            c = c.brighter (0.4f);

        g.setColour (c);
        g.fillRect (getLocalBounds().reduced (0, 1));
    }

    g.setColour (light.withMultipliedAlpha (0.1f));
    g.fillRect (getLocalBounds().removeFromTop (1));
    // Drawn last so that the shape lies on top of the fills.
    juce::ShapeButton::paintButton (g, over, down);
}

ClipEffectEditor::EditorButtons::EditorButtons (ClipEffectEditor& r)
    : row (r)
{
    auto& graphics = PredefinedGraphics::getInstance();
    // The order has to match the Index enum, because getButton uses its values as positions in
    // this list.
    buttonList.add (new EditorButton (TRANS ("Add effect"), graphics.clipEffectsAddShape));
    buttonList.add (new EditorButton (TRANS ("Move effect"), graphics.threeBarsShape));
    buttonList.add (new EditorButton (TRANS ("Remove effect"), graphics.clipEffectsRemoveShape));
    buttonList.add (new EditorButton (TRANS ("Effect properties"), graphics.pluginPropertiesShape));

    const auto background = dark.withMultipliedAlpha (0.32f).overlaidWith (paletteColourOf (row.clip).withMultipliedAlpha (0.2f));

    for (auto* b : buttonList)
    {
        addAndMakeVisible (b);
        b->setColour (juce::TextButton::buttonColourId, background);
        b->addListener (this);
    }

    // The properties button sits last, so hiding it leaves no gap between the others.
    getButton (properties).setVisible (row.effect.hasProperties());
    // Called directly so that the shape colours are set before the first paint.
    lookAndFeelChanged();
}

ClipEffectEditor::EditorButtons::~EditorButtons()
{
    for (auto* b : buttonList)
        b->removeListener (this);
}

void ClipEffectEditor::EditorButtons::resized()
{
    auto area = getLocalBounds();

    // Each button takes a square as high as the column is wide: at 20 by 80 they start at 0, 20,
    // 40 and 60.
    for (auto* b : buttonList)
        b->setBounds (area.removeFromTop (getWidth()));
}

void ClipEffectEditor::EditorButtons::lookAndFeelChanged()
{
    const auto background = containerBackground.withMultipliedAlpha (0.64f)
                                .overlaidWith (paletteColourOf (row.clip).withMultipliedAlpha (0.2f));
    const auto shape = contrastingTextColour (containerBackground, 1.0f);

    for (auto* b : buttonList)
    {
        b->setColour (juce::TextButton::buttonColourId, background);
        b->setColour (EmptyShapeButton::shapeColourId, shape);
        b->setColours (shape, shape, shape.withMultipliedAlpha (1.5f));
    }
}

void ClipEffectEditor::EditorButtons::buttonClicked (juce::Button* b)
{
    // The first three only post a menu, while showProperties acts within the click itself.
    if (b == &getButton (add))              row.showAddMenu();
    else if (b == &getButton (move))        row.showMoveMenu();
    else if (b == &getButton (remove))      row.removeEffect();
    else if (b == &getButton (properties))  row.showProperties();
}

//==============================================================================
std::unique_ptr<ClipEffectEditor> createClipEffectEditor (EditViewState& vs, SelectionManager& sm, ClipEffect& e)
{
    using Type = ClipEffect::EffectType;

    // A failed cast breaks out of the switch, and the effect then gets the plain row at the end,
    // so a null result comes only from kind none.
    switch (e.getType())
    {
        case Type::none:
            return {};

        case Type::volume:
            if (auto* v = dynamic_cast<VolumeEffect*> (&e))
                return std::make_unique<VolumeEditor> (vs, sm, *v);
            break;

        case Type::pitchShift:
            if (auto* p = dynamic_cast<PitchShiftEffect*> (&e))
                return std::make_unique<PitchShiftEditor> (vs, sm, *p);
            break;

        case Type::filter:
            if (auto* f = dynamic_cast<FilterEffect*> (&e))
                return std::make_unique<FilterEditor> (vs, sm, *f);
            break;

        case Type::fadeInOut:
        case Type::tapeStartStop:
            // Both kinds share one effect class and one editor, told apart here by colour: white
            // for the fade, black for tape start and stop.
            if (auto* fade = dynamic_cast<FadeInOutEffect*> (&e))
                return std::make_unique<FadeInOutEditor> (*fade, e.getType() == Type::fadeInOut ? juce::Colours::white
                                                                                                 : juce::Colours::black);
            break;

        case Type::stepVolume:
            if (auto* s = dynamic_cast<StepVolumeEffect*> (&e))
                return std::make_unique<StepVolumeEditor> (*s);
            break;

        case Type::warpTime:
            if (auto* w = dynamic_cast<WarpTimeEffect*> (&e))
                return std::make_unique<WarpTimeEditor> (*w);
            break;

        default:
            break;
    }

    return std::make_unique<ClipEffectEditor> (e);
}
