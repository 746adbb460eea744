#include "platform/os/web_browser.h"

#include <cctype>
#include <cerrno>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != 0; ++i) {
    if (i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsWebAddress(const std::string& address) {
  size_t rest = 0;
  if (StartsWithNoCase(address, "http://")) rest = 7;
  else if (StartsWithNoCase(address, "https://")) rest = 8;
  else return false;
  if (address.size() <= rest) return false;
  for (unsigned char c : address)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool OpenWebPage(const std::string& address) {
  if (!IsWebAddress(address)) return false;
  // Two forks: the middle child exits at once, so the browser is never our child and no
  // zombie is left behind while we do not wait for it.
  const pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    const pid_t opener = fork();
    if (opener == 0) {
      char program[] = "xdg-open";
      char* argv[] = {program, const_cast<char*>(address.c_str()), nullptr};
      execvp(program, argv);
      _exit(127);
    }
    _exit(opener < 0 ? 1 : 0);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(middle, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
