#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of pop-up menus of plug-ins, in a font of their own, over the dark or the light look-and-feel (Base). So far it draws as Base
    does. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class FilterMenuLookAndFeel  : public Base
{
public:
    FilterMenuLookAndFeel() = default;
};
