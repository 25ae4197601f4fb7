#pragma once
// The options page (folder buttons, the check on leaving it) and the about page's links.
#include <string>

namespace tolmarin {

struct MainView;
struct Services;
class TextControl;

// Leaving the options page: checks the three picture folders in order, warns about the first missing
// one and returns false (the page stays); otherwise rebuilds the picture lists and returns true. An error
// raised while rebuilding propagates; the caller reports it and lets the page change go ahead.
bool leaveOptionsPage(MainView& view, Services& services);

// A "..." button: opens the folder browser with the button's title, starting at the edit's folder, and
// puts a chosen folder into the edit.
void browseFolderInto(TextControl& edit, const std::string& title, Services& services);

// The browser's start folder for an edit text: a trailing backslash dropped, except at a drive root.
std::string browseStartFolder(const std::string& editText);

// The texts of the about page's labels.
std::string homePageAddress(); // lblUrl, lblUrlCheckNew
std::string mailAddress();     // lblMailTo, without scheme
std::string copyrightNotice(); // lblAppCopyright

// lblUrl / lblUrlCheckNew: opens the text of lblUrl; lblMailTo: "mailto:" + its text.
void openHomePage(Services& services, const std::string& lblUrlText);
void openMailTo(Services& services, const std::string& lblMailToText);

} // namespace tolmarin
