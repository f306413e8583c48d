#include "ui/CursorLockHide.h"

#include "platform/services/Platform.h"

namespace ms {

void CursorLockHide::Start() { Platform::Screen().cursorVisible = false; }

// Every frame, as something else (a dialog, the window losing focus) may have let it go.
void CursorLockHide::Update() { Platform::Screen().cursorLock = CursorLock::Locked; }

}  // namespace ms
