#include "player/ObjectCatcher.h"

#include "physics/Collider.h"

void ObjectCatcher::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& go = other.gameObject();
    if (go.CompareTag("Base") || go.CompareTag("Sphere")) return;
    go.SetActive(false);
}
