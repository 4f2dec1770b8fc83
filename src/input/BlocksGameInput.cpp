/*
 * Decides whether the current press belongs to the UI by walking from the object it hit up through
 * its parents, looking for an enabled blocker.
 */
#include "input/BlocksGameInput.h"

#include "ui/UiSystem.h"

bool BlocksGameInput::CurrentPressIsBlocked() {
    eng::ui::UiSystem* ui = eng::ui::UiSystem::TryGet();
    if (!ui) return false;
    for (eng::GameObject* go = ui->pressHit(); go;
         go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr)
        if (BlocksGameInput* b = go->GetComponent<BlocksGameInput>(); b && b->enabled()) return true;
    return false;
}
