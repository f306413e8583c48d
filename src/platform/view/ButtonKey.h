#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ms {

// The desktop key that works the Button on the same object: key down presses it, key up releases
// and clicks it. `key` is an SDL key name ("E", "Escape", "Space", "Left Ctrl"); without this
// component the Button's `keyHint` is used the same way, so a pause button hinted "Esc" answers
// to Escape.
class ButtonKey : public Component {
    MS_COMPONENT(ButtonKey, Component)
public:
    static void Bind(TypeBuilder<ButtonKey>& t);

    std::string key;
};

}  // namespace ms
