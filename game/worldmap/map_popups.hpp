#pragma once
// The map's popups open from scene files, centred on the screen. A file that cannot be used
// gives an empty node in its place (with one log line), so the map never stays behind a
// popup that failed to open.

#include "kite/base/ref.hpp"
#include "kite/core/node.hpp"

namespace quibo {

class Globals;

kite::Ptr<kite::Node> loadCentredPopup(const char* file, const Globals& globals);

}  // namespace quibo
