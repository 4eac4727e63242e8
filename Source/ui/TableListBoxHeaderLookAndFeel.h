#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of table headers with a free strip along the bottom, over the dark or the light look-and-feel (Base). So far it draws as Base
    does. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class TableListBoxHeaderLookAndFeel  : public Base
{
public:
    TableListBoxHeaderLookAndFeel() = default;
};
