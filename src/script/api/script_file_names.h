#pragma once
// Files that scripts name (sounds, screen sets, cut-scenes, dialog pictures) stay inside
// the game's content: the data folder or the data archive.
#include <string>

// Whether a script may name this content file. A host absolute path (a leading "/", a
// drive letter, a network share) or a ".." component is refused with a logged error
// naming the function and what the file was for. A single leading backslash is the
// content root's own form ("\data\sfx\a.ogg") and is allowed.
bool ScriptContentFileAllowed(const std::string& fileName, const char* function, const char* what);
