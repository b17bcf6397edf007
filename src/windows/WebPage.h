#pragma once
// Opening a page of a web site in the user's browser. Only a web address is ever handed to
// the shell: its "open" action would just as well start a program or open a file.

#include <windows.h>

#include <boost/function.hpp>

#include <string>

// True when everything before the first "?" or "#" is a valid site address (see
// SiteAddress.h): "http://" or "https://", a plain host and a plain path.
bool IsOpenableWebUrl(const std::wstring& url);

// How the page is handed to the shell. The advertisements ask for the default action in a
// normal window (ShellExecuteExW); the update page asks for the "open" verb and leaves the
// window to the browser's own default (ShellExecuteW with SW_SHOWDEFAULT).
enum class WebPageAction
{
    DefaultInNormalWindow,
    OpenWithDefaultShow,
};

// What reaches the shell: the address, the verb (empty: the default action) and the show
// command. No owner window, no parameters, no folder.
struct WebPageRequest
{
    std::wstring Url;
    std::wstring Verb;
    int Show = SW_SHOWNORMAL;
};
using WebPageShell = boost::function<void(const WebPageRequest&)>;

// Opens the address in the browser when IsOpenableWebUrl accepts it; anything else is
// logged and not opened. True when the address was handed to the shell, whose result is not
// examined.
bool OpenWebPage(const std::wstring& url, WebPageAction action);

// Replaces what OpenWebPage hands accepted addresses to (the default calls the shell);
// returns the previous one. An empty function restores the default.
WebPageShell SetWebPageShell(WebPageShell shell);
