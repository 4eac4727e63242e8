#include "UIPropertyPanel.h"

UIPropertyPanel::UIPropertyPanel()
{
    setWantsKeyboardFocus (true);
}

UIPropertyPanel::~UIPropertyPanel() = default;

void UIPropertyPanel::focusFirstProperty()
{
    for (auto* child : getChildren())
    {
        if (child->getWantsKeyboardFocus())
        {
            child->grabKeyboardFocus();
            return;
        }
    }
}
