#pragma once
// The panel window that shows the groups of shortcuts.

#include "forms/Form.h"

class TMainForm : public Forms::Form
{
public:
    TMainForm();
    ~TMainForm() override;
};

extern TMainForm* MainForm;
