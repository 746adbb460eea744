#pragma once
// Opening a web page in the user's browser.
#include <string>

// Whether the address may be handed to the browser: an http or https address.
bool IsWebAddress(const std::string& address);
// Starts xdg-open with the address as its one argument, without a shell, and does not
// wait for it. Refuses (false) anything but an http or https address, and reports false
// when the program could not be started.
bool OpenWebPage(const std::string& address);
