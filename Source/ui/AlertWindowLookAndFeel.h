#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of alert windows, whose text editors follow the scheme, over the dark or the light look-and-feel (Base). So far it draws as Base
    does. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class AlertWindowLookAndFeel  : public Base
{
public:
    AlertWindowLookAndFeel() = default;
};
