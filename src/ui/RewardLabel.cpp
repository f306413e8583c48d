/*
 * Animates a label from its age. Awake records the resting position, size and alpha, Restart sets
 * the age to 0, and Update advances it. Apply computes each value afresh from the recorded ones,
 * so repeated restarts do not drift.
 */
#include "ui/RewardLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ms {

void RewardLabel::Bind(TypeBuilder<RewardLabel>& t) {
    t.Field("rise", &RewardLabel::rise)
     .Field("popScale", &RewardLabel::popScale)
     .Field("fadeFrom", &RewardLabel::fadeFrom)
     .Field("life", &RewardLabel::life);
}

void RewardLabel::Awake() {
    // The label's resting place, size and colour as the scene gives them.
    const RectTransform* rect = gameObject().GetComponent<RectTransform>();
    const Text* text = gameObject().GetComponent<Text>();
    if (!rect || !text) return;
    baseY_ = rect->anchoredPosition.y;
    baseSize_ = text->fontSize;
    baseAlpha_ = text->color.a;
    captured_ = true;
}

void RewardLabel::OnEnable() {
    // Captures here if Awake has not managed to, since Apply does nothing without the resting
    // values.
    if (!captured_) Awake();
    Restart();
}

void RewardLabel::Restart() {
    age_ = 0.0f;
    // Remembering the text here stops Update from restarting again on the next frame.
    if (const Text* text = gameObject().GetComponent<Text>()) lastText_ = text->text;
    Apply();
}

void RewardLabel::Update() {
    const Text* text = gameObject().GetComponent<Text>();
    if (text && text->text != lastText_) {
        Restart();
        return;
    }
    age_ += Time::deltaTime();
    Apply();
}

void RewardLabel::Apply() {
    RectTransform* rect = gameObject().GetComponent<RectTransform>();
    Text* text = gameObject().GetComponent<Text>();
    if (!captured_ || !rect || !text) return;
    const float span = std::max(life, 0.01f);
    const float t = std::clamp(age_ / span, 0.0f, 1.0f);
    // Fast at first, then slowing: halfway through, t = 0.5 gives 0.75, or 27 of the default 36
    // units.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    rect->anchoredPosition.y = baseY_ + rise * eased;  // y grows upward in anchored positions
    const float pop = std::clamp(age_ / 0.15f, 0.0f, 1.0f);
    // With the default 1.35, the scale is 1.175 after 0.075 s and 1 from 0.15 s on.
    text->fontSize = static_cast<int>(std::lround(baseSize_ * (popScale + (1.0f - popScale) * pop)));
    const float fade = std::clamp((age_ - fadeFrom) / std::max(span - fadeFrom, 0.01f), 0.0f, 1.0f);
    // The fade stops at 15% of the resting alpha.
    text->color.a = baseAlpha_ * (1.0f - 0.85f * fade);
}

}  // namespace ms
