#pragma once
// The text inputs of the log-in and the sign-up pages, made in code where the scene files mark
// them. The title and a guest's sign-up on the map make the same boxes from one table.

#include "kite/base/ref.hpp"
#include "kite/ui/edit_box.hpp"

namespace kite {
class Node;
}

namespace quibo {

enum class TextBoxKind { LoginId, LoginPassword, SignUpId, SignUpPassword, SignUpRetype, Nickname };

// Makes the box of `kind` in `panel` in place of the panel's marker, which is removed. The box
// exists even without a panel, so every step reading it stays safe.
kite::Ptr<kite::EditBox> placeTextBox(TextBoxKind kind, kite::Node* panel,
                                      kite::EditBoxDelegate* delegate);

}  // namespace quibo
