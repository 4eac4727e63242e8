#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of plug-in editor windows (frameless) and the pop-up help bubble, over the dark or the light look-and-feel (Base). So far it draws as Base
    does. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class PluginWindowLookAndFeel  : public Base
{
public:
    PluginWindowLookAndFeel() = default;
};
