/*
 * Opens web pages through a replaceable shell function. OpenWebPage checks the address with
 * IsOpenableWebUrl, builds a WebPageRequest from the chosen action and hands it to the current
 * shell, which is ShellOpen by default. SetWebPageShell swaps that function and returns the
 * previous one.
 */
#include "windows/WebPage.h"

#include "toolkit/Log.h"
#include "windows/SiteAddress.h"

#include <shellapi.h>

namespace {

void ShellOpen(const WebPageRequest& request)
{
    const wchar_t* const verb = request.Verb.empty() ? nullptr : request.Verb.c_str();
    // The two calls the program has always made: ShellExecuteW for the "open" verb, the
    // structure form for the default action.
    if (verb != nullptr) {
        ::ShellExecuteW(nullptr, verb, request.Url.c_str(), nullptr, nullptr, request.Show);
        return;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.lpFile = request.Url.c_str();
    info.nShow = request.Show;
    ::ShellExecuteExW(&info);
}

WebPageShell& CurrentShell()
{
    // A function-local static that is set to ShellOpen on first use and shared by OpenWebPage and
    // SetWebPageShell.
    static WebPageShell shell = &ShellOpen;
    return shell;
}

} // namespace

bool IsOpenableWebUrl(const std::wstring& url)
{
    // The query and fragment are cut off before validation. With neither present, find_first_of
    // gives npos and substr keeps the whole address.
    return IsValidSiteAddress(url.substr(0, url.find_first_of(L"?#")));
}

bool OpenWebPage(const std::wstring& url, WebPageAction action)
{
    if (!IsOpenableWebUrl(url)) {
        LOG_ERR("OpenWebPage", L"Refused to open a non-web address: " << url);
        return false;
    }
    WebPageRequest request;
    request.Url = url;
    // Any other action keeps the request's defaults: an empty verb and SW_SHOWNORMAL.
    if (action == WebPageAction::OpenWithDefaultShow) {
        request.Verb = L"open";
        request.Show = SW_SHOWDEFAULT;
    }
    CurrentShell()(request);
    return true;
}

WebPageShell SetWebPageShell(WebPageShell shell)
{
    WebPageShell previous = CurrentShell();
    CurrentShell() = shell.empty() ? WebPageShell(&ShellOpen) : shell;
    return previous;
}
