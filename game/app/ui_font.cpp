/*
 * Picks the font path afresh on each call, depending on whether the game's asset exists.
 */
#include "app/ui_font.hpp"

#include "kite/files/files.hpp"

namespace quibo {

std::string uiFontFile() {
    return kite::Files::instance().exists(kUiFontAsset) ? std::string(kUiFontAsset)
                                                        : std::string(kUiFontFallback);
}

}  // namespace quibo
