// Swapkit's three entry points, as a caller that loads the library looks
// them up by name ("RunSwapkitard", "RunSwapkitard2", "RunSwapkitard3").
// Each runs one modal wizard on the calling thread and answers 1 once it
// has closed, whatever happened.
//
//   RunSwapkitard (host)
//   RunSwapkitard2(host, type, object id)
//   RunSwapkitard3(host, device kind, direction, object, save-as, object id)
#pragma once

struct IUnknown;

using RunSwapkitardFunction = int (*)(IUnknown* host);
using RunSwapkitard2Function = int (*)(IUnknown* host, int type, int objectId);
using RunSwapkitard3Function = int (*)(IUnknown* host, int deviceKind, int direction, int object, int saveAs,
                                       int objectId);
