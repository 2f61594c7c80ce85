#pragma once

#include "core/canvas.h"
#include "core/exclusive_file.h"

// Saving goes apart from the encoder, so that code with no files (the web
// module) never compiles the platform's file code.

// Saves the canvas at the path. Silent: a failure leaves the file as the
// failed step found it (see the notes in the implementation).
void WriteBmpFile(const Canvas* canvas, const PathChar* path);
