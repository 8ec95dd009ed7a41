// Parts of the viewer built as modules beside the program (lib/orvana-viewer/modules/ under the
// install prefix, the same place in the build tree), each opened only by a run that uses it, so
// that the libraries it brings in are never mapped by one that does not: the desktop window
// (SDL2, libepoxy, FreeType; window_module.h) and the lesson preview (the back end's HTTP server
// and its libraries; preview_module.h). A module links only its own libraries and takes what it
// needs of the engine and the viewer from the program, which exports its symbols for it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvana::app {

// Where the program looks for the module `name` ("desktop-window").
std::filesystem::path ModuleFile(std::string_view name);

// The entry point `entry` of the module `name`, opened on the first call (and kept: it stays
// loaded); null with `error` when the module or one of its libraries cannot be loaded, or it
// lacks the entry point. Every symbol is bound at once, so that a module that does not fit the
// program fails here, with the loader's reason, rather than in the middle of a frame.
void* ModuleEntry(std::string_view name, const char* entry, std::string* error);

}  // namespace orvana::app
