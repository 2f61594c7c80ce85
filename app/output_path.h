#pragma once

#include <windows.h>

#include "core/wide_text.h"

// Where the picture goes: the running executable's folder, trailing backslash
// included, then "prueba.bmp".

// The folder part of a full path: everything up to and including its last
// backslash; empty when it has none.
WideText FolderOf(const wchar_t* path);

// The picture's path for an executable at `modulePath`; empty when that holds
// no folder (the module path could not be read).
WideText OutputPathFor(const wchar_t* modulePath);

// GetModuleFileNameW for the executable: the length of the path read into
// `buffer` of `size` characters, `size` when the path was cut, 0 on failure.
using ModulePathReader = DWORD (*)(wchar_t* buffer, DWORD size);

// The whole path that `read` gives, however long: read again into a larger
// buffer while it is cut. Empty when it fails.
WideText WholeModulePath(ModulePathReader read);

// The folder of the running executable, read from its whole module path
// however long that is.
WideText GetExecutableFolder();

// Empty when the executable's own path cannot be read.
WideText OutputPath();
