#include "windows/FormMain.h"

#include "toolkit/Log.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm()
{
    TRACE_FUNC("TMainForm::TMainForm");
    SetCaption(L"Pellora Panel");
    SetBorderStyle(Forms::BorderStyle::None);
    SetClientSize(640, 400);
}

TMainForm::~TMainForm()
{
    TRACE_FUNC("~TMainForm::TMainForm");
    if (MainForm == this)
        MainForm = nullptr;
}
