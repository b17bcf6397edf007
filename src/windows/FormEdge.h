#pragma once
// The edge-button window: the program's main form, so closing it ends the program.

#include "forms/Form.h"

class TEdgeForm : public Forms::Form
{
public:
    TEdgeForm();
    // Writes the last lines of the run and closes the log.
    ~TEdgeForm() override;
};

extern TEdgeForm* EdgeForm;
