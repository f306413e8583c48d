#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ms {

enum class TextAlignment { Left, Center, Right };

// A line (or lines) of HUD text. `alignment` is "left", "center" or "right"; anything else reads as
// left.
class Text : public Component {
    MS_COMPONENT(Text, Component)
public:
    static void Bind(TypeBuilder<Text>& t);

    void SetText(std::string value) { text = std::move(value); }
    TextAlignment Alignment() const;

    std::string text;
    int fontSize = 24;
    Color color{1, 1, 1, 1};
    std::string alignment = "left";
    // A dark rim around each glyph keeps text readable over a busy scene; clear (the default) for none.
    Color outline{0, 0, 0, 0};
};

}  // namespace ms
