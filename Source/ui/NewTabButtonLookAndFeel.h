#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of the "new tab" button of the main window's tab bar, over the dark or the light look-and-feel (Base). So far it draws as Base
    does. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class NewTabButtonLookAndFeel  : public Base
{
public:
    NewTabButtonLookAndFeel() = default;
};
