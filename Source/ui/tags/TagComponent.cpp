/*
 * Draws a cloud of tag buttons and passes clicks on to whichever model the template is built for.
 * The model alone holds the tags and the selection; TagModelTraits translates each request, and
 * the buttons show a copy that is read back afterwards. updateTags replaces the buttons, while
 * updateButtonStates only recolours the existing ones, which makes it usable during a click.
 * Placement and content height both come from layOut, so they cannot disagree.
 */
#include "TagComponent.h"

#include "ui/ColourVariables.h"

#include <fervaline_engine/model/view/fervaline_TrackManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using fervaline_engine::TrackManager;

//==============================================================================
void TagModelTraits<TrackManager>::update (TrackManager& m)                     { m.updateTags(); }
// These bodies are here rather than inline because the header only forward-declares TrackManager.
juce::StringArray TagModelTraits<TrackManager>::getAllTags (TrackManager& m)    { return m.getAllTags(); }
// A track manager's enabled tags play the part of the selection, so a click in this cloud enables
// or disables a tag.
juce::StringArray TagModelTraits<TrackManager>::getSelectedTags (TrackManager& m) { return m.getEnabledTags(); }
void TagModelTraits<TrackManager>::selectOnly (TrackManager& m, const juce::String& tag)       { m.enableOnlyTag (tag); }
void TagModelTraits<TrackManager>::toggle (TrackManager& m, const juce::String& tag)           { m.toggleTag (tag); }
void TagModelTraits<TrackManager>::removeEverywhere (TrackManager& m, const juce::String& tag) { m.removeTagFromAllTracks (tag); }
juce::String TagModelTraits<TrackManager>::getRemovalMessage()                  { return TrackManager::getRemoveTagWarning(); }

//==============================================================================
template <typename ModelType>
TagComponent<ModelType>::TagComponent (ModelType& m)
    : model (m)
{
    viewport.setScrollBarThickness (scrollBarThickness);
    // The false keeps ownership here: content is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);
}

template <typename ModelType>
TagComponent<ModelType>::~TagComponent()
{
    // content is declared after viewport and so is destroyed before it; the link is cut while both
    // still exist.
    viewport.setViewedComponent (nullptr, false);
}

template <typename ModelType>
void TagComponent<ModelType>::paint (juce::Graphics& g)
{
    if (showHeader)
    {
        getLookAndFeel().drawTreeviewPlusMinusBox (g, { 2.0f, 2.0f, 9.0f, 9.0f }, textColour, open, false);
        g.setColour (textColour);
        g.setFont (12.0f);
        g.drawText (TRANS ("Tags"), getLocalBounds().withHeight (headerHeight).withTrimmedLeft (14),
                    juce::Justification::centredLeft, true);
    }

    // Painting brings the model up to date but does not create buttons. A tag added from outside
    // gets its button only through updateTags.
    TagModelTraits<ModelType>::update (model);

    if (TagModelTraits<ModelType>::getAllTags (model).isEmpty())
    {
        g.setColour (textColourDim);
        g.setFont (15.0f);
        g.drawText (TRANS ("No tags assigned"),
                    getLocalBounds().withTrimmedTop (showHeader ? headerHeight : 0).reduced (2),
                    juce::Justification::centred, true);
    }
}

template <typename ModelType>
void TagComponent<ModelType>::resized()
{
    viewport.setBounds (getLocalBounds().withTrimmedTop (showHeader ? headerHeight : 0));
    // Room for the scroll bar is set aside whether or not it shows, so its appearance does not
    // reflow the buttons: a viewport 200 wide gives a content 190 wide. The jmax keeps a very
    // narrow component from producing a negative width.
    const auto width = juce::jmax (0, viewport.getWidth() - scrollBarThickness);
    content.setSize (width, content.getHeightForWidth (width));
}

template <typename ModelType>
void TagComponent<ModelType>::mouseDown (const juce::MouseEvent& e)
{
    if (! showHeader || e.y < 2 || e.y > headerHeight)
        return;

    open = ! open;
    viewport.setVisible (open);
    repaint();

    // The parent is laid out again so that it can react to open, for example by giving a folded
    // cloud less height.
    if (auto* parent = getParentComponent())
        parent->resized();
}

//==============================================================================
template <typename ModelType>
TagComponent<ModelType>::TagContent::TagContent (TagComponent& o)  : owner (o) {}

template <typename ModelType>
TagComponent<ModelType>::TagContent::~TagContent() = default;

template <typename ModelType>
void TagComponent<ModelType>::TagContent::updateTags()
{
    using Traits = TagModelTraits<ModelType>;
    auto& model = owner.model;
    Traits::update (model);

    const auto all = Traits::getAllTags (model);
    const auto selected = Traits::getSelectedTags (model);
    const auto partial = Traits::getPartialTags (model);

    // This deletes the old buttons, so pointers from getButton or findButton become invalid, and
    // the call must not come from inside a button's own click.
    buttons.clear();

    for (auto& tag : all)
    {
        auto* b = buttons.add (new TagSelectorButton (tag));
        // Without dontSendNotification, copying the model's state to a button could come back as a
        // click and change the model.
        b->setToggleState (selected.contains (tag), juce::dontSendNotification);
        b->addListener (this);
        addAndMakeVisible (b);
        b->setAlpha (partial.contains (tag) ? 0.5f : 1.0f);
    }

    // Called directly because setSize lays out only when the size changes; new buttons in a
    // content of unchanged size would otherwise stay unplaced.
    resized();
}

template <typename ModelType>
void TagComponent<ModelType>::TagContent::updateButtonStates()
{
    using Traits = TagModelTraits<ModelType>;
    Traits::update (owner.model);
    const auto selected = Traits::getSelectedTags (owner.model);
    const auto partial = Traits::getPartialTags (owner.model);

    for (auto* b : buttons)
    {
        b->setToggleState (selected.contains (b->getTag()), juce::dontSendNotification);
        b->setAlpha (partial.contains (b->getTag()) ? 0.5f : 1.0f);
    }
}

// Places buttons left to right with a gap of 2. For widths 40, 50 and 30 in a width of 100, the
// first two go to x = 2 and x = 44 on row y = 2; the third would end at 96 + 30 = 126, so it moves
// to x = 2, y = 20.
template <typename ModelType>
juce::Array<juce::Rectangle<int>> TagComponent<ModelType>::TagContent::layOut (const juce::Array<int>& widths, int width)
{
    juce::Array<juce::Rectangle<int>> places;
    int x = 2, y = 2;

    for (auto w : widths)
    {
        // A row breaks before a button that would overflow it; a button too wide for any row
        // takes one of its own instead of leaving an empty row above it.
        if (x + w > width && x > 2)
        {
            y += rowSpacing;
            x = 2;
        }

        places.add ({ x, y, w, TagSelectorButton::height });
        x += w + 2;
    }

    return places;
}

template <typename ModelType>
juce::Array<int> TagComponent<ModelType>::TagContent::getButtonWidths() const
{
    juce::Array<int> widths;

    // Placement never changes a button's width, so these values stay the same however often the
    // cloud is laid out.
    for (auto* b : buttons)
        widths.add (b->getWidth());

    return widths;
}

template <typename ModelType>
int TagComponent<ModelType>::TagContent::getHeightForWidth (int width) const
{
    const auto places = layOut (getButtonWidths(), width);
    // Rows only move downwards, so the last button is in the lowest row and its bottom edge is the
    // height needed.
    return places.isEmpty() ? 2 : places.getLast().getY() + TagSelectorButton::height;
}

template <typename ModelType>
void TagComponent<ModelType>::TagContent::resized()
{
    // layOut returns one rectangle per width in the same order, which is why the loop can use one
    // index for both lists.
    const auto places = layOut (getButtonWidths(), getWidth());

    for (int i = 0; i < buttons.size(); ++i)
        buttons.getUnchecked (i)->setBounds (places.getReference (i));
}

template <typename ModelType>
TagSelectorButton* TagComponent<ModelType>::TagContent::findButton (const juce::String& tag) const
{
    for (auto* b : buttons)
        if (b->getTag() == tag)
            return b;

    return nullptr;
}

template <typename ModelType>
void TagComponent<ModelType>::TagContent::buttonClicked (juce::Button* clicked)
{
    using Traits = TagModelTraits<ModelType>;
    auto* button = dynamic_cast<TagSelectorButton*> (clicked);

    if (button == nullptr)
        return;

    const auto mods = button->getLastClickModifiers();
    const auto tag = button->getTag();

    // Tested before the command key, so a right click never selects or toggles, even where removal
    // is off and nothing happens at all.
    if (mods.isPopupMenu())
    {
        if (owner.allowRemoval)
            askToRemove (tag);

        return;
    }

    if (mods.isCommandDown())
    {
        Traits::selectOnly (owner.model, tag);
        // Selecting one tag deselects others, so all the buttons are refreshed, not just the
        // clicked one.
        updateButtonStates();
        return;
    }

    Traits::toggle (owner.model, tag);
    Traits::update (owner.model);
    // The state comes from the model rather than from the click. A toggle can also settle a
    // partial tag, so the opacity is read again.
    button->setToggleState (Traits::getSelectedTags (owner.model).contains (tag), juce::dontSendNotification);
    button->setAlpha (Traits::getPartialTags (owner.model).contains (tag) ? 0.5f : 1.0f);
}

template <typename ModelType>
void TagComponent<ModelType>::TagContent::askToRemove (const juce::String& tag)
{
    auto& services = fervaline_engine::ApplicationServices::get();

    juce::PopupMenu m;
    m.addItem (1, TRANS ("Remove tag"));

    // A dismissed menu does not return the item's id of 1, so it ends here with nothing changed.
    if (services.showMenu (m) != 1)
        return;

    if (! services.showOkCancelBox (TRANS ("Are you sure you want to remove this tag?"),
                                    TagModelTraits<ModelType>::getRemovalMessage(), TRANS ("OK"), TRANS ("Cancel")))
        return;

    TagModelTraits<ModelType>::removeEverywhere (owner.model, tag);

    // The removed tag's button is the one being clicked: the cloud is rebuilt after the click.
    juce::Component::SafePointer<TagComponent> safeOwner (&owner);
    juce::MessageManager::callAsync ([safeOwner]
    {
        if (safeOwner != nullptr)
            safeOwner->updateTags();
    });
}

// The member bodies are visible only in this file, so every model type needs its instantiation
// here. A further model also needs a TagModelTraits specialisation and an extern declaration in
// the header.
template class TagComponent<TagManager>;
template class TagComponent<fervaline_engine::TrackManager>;
