#include "windows/FormEdge.h"

#include "toolkit/Log.h"

TEdgeForm* EdgeForm = nullptr;

TEdgeForm::TEdgeForm()
{
    TRACE_FUNC("TEdgeForm::TEdgeForm");
    SetCaption(L"Pellora");
    SetBorderStyle(Forms::BorderStyle::Dialog);
    SetClientSize(200, 40);
    SetPosition(Forms::Position::ScreenCenter);
}

TEdgeForm::~TEdgeForm()
{
    {
        // The trace's exit line comes before the log is closed.
        TRACE_FUNC("~TEdgeForm::TEdgeForm");
    }
    LOG_INF("~TEdgeForm::TEdgeForm",
            L"============================== Close Loggers ==============================");
    Orvel::Common::Logging::CloseLoggers();
    if (EdgeForm == this)
        EdgeForm = nullptr;
}
