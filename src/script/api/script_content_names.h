#pragma once
// Files that scripts name (sounds, videos and their sound tracks) stay inside the
// game's content: a name that is a host absolute path (a leading "/", a drive letter,
// a network share) or has a ".." component is refused with a logged error, so a script
// never reaches a file outside the data folder or archive. A leading single backslash
// is the content root's own form ("\data\sfx\a.ogg") and is accepted.
#include <string>

// Whether a script may name this file; a refusal is logged as function + ": refused " +
// kind + " outside the game data: " + the name.
bool ScriptContentFileAllowed(const std::string& fileName, const char* function, const char* kind);
