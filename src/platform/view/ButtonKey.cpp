/*
 * Makes the key name available as a registered field.
 */
#include "platform/view/ButtonKey.h"

#include "platform/core/Bind.h"

namespace ms {

void ButtonKey::Bind(TypeBuilder<ButtonKey>& t) { t.Field("key", &ButtonKey::key); }

}  // namespace ms
